export interface AppIntegration {
  id: string;
  name: string;
  description: string;
  icon: string;
  category: string;
  is_connected: boolean;
  connected_at: string | null;
}
