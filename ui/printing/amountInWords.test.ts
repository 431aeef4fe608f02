import { describe, expect, it } from 'vitest';
import { amountInWords } from './amountInWords';

describe('amountInWords', () => {
  it.each([
    [0, 'Zero Rupees Only'],
    [1234.5, 'One Thousand Two Hundred and Thirty Four Rupees and Fifty Paise Only'],
    [10_050_000, 'One Crore Fifty Thousand Rupees Only'],
    [0.75, 'Seventy Five Paise Only'],
    [-5, 'Minus Five Rupees Only'],
    [118, 'One Hundred and Eighteen Rupees Only'],
    [250_000, 'Two Lakh Fifty Thousand Rupees Only'],
    [99_99_999.99, 'Ninety Nine Lakh Ninety Nine Thousand Nine Hundred and Ninety Nine Rupees and Ninety Nine Paise Only'],
    [12_34_56_789, 'Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred and Eighty Nine Rupees Only'],
    [2_00_00_000.05, 'Two Crore Rupees and Five Paise Only'],
    [1000, 'One Thousand Rupees Only'],
    [1_000_00_00_000, 'One Thousand Crore Rupees Only'],
    // paise that round to a whole hundred become a rupee
    [1.999, 'Two Rupees Only'],
    [99.995, 'One Hundred Rupees Only'],
    [0.001, 'Zero Rupees Only'],
  ])('%d', (amount, words) => {
    expect(amountInWords(amount)).toBe(words);
  });
});
