// Text encodings. Inside the program text is UTF-8; the pharmacy's files are
// Windows-1252 (Brazil's ANSI code page) and the message is ISO-8859-1.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does.
char32_t CodigoCp1252(unsigned char byte);

std::string Cp1252ParaUtf8(std::string_view texto);

// The one UTF-8 decoder. Length of the sequence at texto[i], its code point in
// `codigo`; 0 when there is no well-formed sequence there: a byte that cannot
// start one, a sequence cut short, an overlong form ("C0 AF" is not "/"), a
// surrogate or a value past U+10FFFF.
std::size_t SequenciaUtf8(std::string_view texto, std::size_t i, char32_t& codigo);

// A character Windows-1252 cannot hold becomes "?"; so does each byte that
// starts no well-formed UTF-8 sequence.
std::string Utf8ParaCp1252(std::string_view texto);

// Blanks are the white space of XML and of the protocols around it: space,
// tab, CR and LF. Nothing else counts, not even NUL or a no-break space.
bool EhBranco(char c);
// `texto` without its leading and trailing blanks.
std::string_view Aparado(std::string_view texto);
// The fixed-width fields' own rule: every character of code 32 or below (blank
// or control character) is trimmed from both ends, bytes above 127 never are.
std::string_view AparadoDeControle(std::string_view texto);

// ASCII letters compared without regard to case, as protocols compare names.
bool IgualSemCaixa(std::string_view a, std::string_view b);

// Where a Windows-1252 file shows it was saved as UTF-8: the byte-order mark,
// and a lead byte C2 or C3 followed by a continuation byte (80 to BF), which is
// how UTF-8 writes Latin letters with accents and Portuguese text in
// Windows-1252 never holds ("Ã" or "Â" followed by a symbol).
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
// Index of the first such pair in `linha`; npos when there is none.
std::size_t PosicaoUtf8Latino(std::string_view linha);

// Whether the bytes are made of well-formed UTF-8 sequences only.
bool Utf8Valido(std::string_view texto);

// Appends the UTF-8 form of one code point.
void AcrescentaUtf8(std::string& destino, char32_t codigo);

}  // namespace plataforma
