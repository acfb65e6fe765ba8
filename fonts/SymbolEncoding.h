#pragma once

// The characters of Word's Symbol font by its own codes.
namespace fonts {

// The Unicode character that the symbol encoding's code (0x20 to 0xFE) stands for; 0 where it
// stands for none, or for a piece of a large bracket that Unicode gives no plain character.
char32_t unicodeOfSymbol(int code);

} // namespace fonts
