import { overBound } from './textBounds';

// The back end refuses a new sign-in name over 64 characters with the same words.
export const USERNAME_MAX_LENGTH = 64;

export const usernameTooLong = (username: string) => overBound('Username', USERNAME_MAX_LENGTH, username);
