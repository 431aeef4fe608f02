// Sign-in names are at most 64 characters (the back end counts code points;
// a field's maxLength counts UTF-16 units, so it never lets more through).
export const USERNAME_MAX_LENGTH = 64;

export const usernameInputProps = { htmlInput: { maxLength: USERNAME_MAX_LENGTH } };
