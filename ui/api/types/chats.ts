export interface SendMessage {
  sender_id: number;
  recipient_id: number;
  message: string;
}

export interface ChatUser {
  id: number;
  name: string;
  username: string;
  avatar: string;
  is_online: boolean;
  last_message: string;
  last_message_time: string;
  unread_count: number;
}

export interface ChatMessage {
  id: number;
  sender_id: number;
  sender_name: string;
  message: string;
  timestamp: string;
  is_read: boolean;
}
