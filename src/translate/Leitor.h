// The input file, read one current line at a time, and the field rules every
// record layout shares. Lines are held as the file's Windows-1252 bytes, so a
// position counts single-byte characters.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plataforma {
class TLeitorArquivo;
}

namespace traducao {

// How a field's value is taken from the line.
enum class TRegra {
  Aparado,  // trimmed of leading and trailing characters of code 32 or below
  Bruto,    // as it stands
  Data,     // YYYYMMDD written as YYYY-MM-DD, untrimmed
};

// What a field holds where the agency asks for a checked form. The translation
// passes every value as it stands; the checker tests the field by it.
enum class TConteudo {
  Livre,              // nothing beyond the rule (a date rule: a calendar date)
  Cnpj,               // 14 digits with valid check digits
  Cpf,                // 11 digits with valid check digits
  InicioPeriodo,      // the date that opens the file's period
  FimPeriodo,         // the date that closes it
  DataMovimento,      // a movement's date, within the period
  QuantidadeInteira,  // a positive whole number
  Quantidade,         // a positive number, decimals after a point
  RegistroMs,         // the medicine's 13-digit registration
  TipoDocumento,      // the buyer's document type
  NumeroDocumento,    // the buyer's document, a CNPJ when its type says so
};

// One element filled from the line: a row of a record layout.
struct TCampo {
  std::string_view elemento;
  int posicao;  // 1-based
  int tamanho;
  TRegra regra = TRegra::Aparado;
  TConteudo conteudo = TConteudo::Livre;
};

std::string_view CampoBruto(std::string_view linha, int posicao, int tamanho);
std::string_view CampoAparado(std::string_view linha, int posicao, int tamanho);
std::string CampoData(std::string_view linha, int posicao);

// The field's value by its rule, as pieces of the line: the one piece, or for
// a date the year, month and day, which the value joins with "-".
struct TPartesDoCampo {
  std::string_view partes[3];
  int quantidade = 1;
};
TPartesDoCampo Partes(std::string_view linha, const TCampo& campo);
// The pieces joined: the value the message carries.
std::string ValorDoCampo(std::string_view linha, const TCampo& campo);

// How a file's first line shows it was saved as UTF-16 (Notepad's "Unicode",
// PowerShell's ">"): its byte-order mark, or a NUL beside each letter.
enum class TFormaUtf16 { Nenhuma, ComMarca, SemMarca };
TFormaUtf16 FormaUtf16(std::string_view primeiraLinha);

class TLeitor {
 public:
  explicit TLeitor(const std::string& caminho);
  ~TLeitor();

  // Reads the next line. The file must end with the end record: running out of
  // lines before it fails the run rather than submitting an incomplete file.
  void Avanca();

  std::string_view Linha() const { return linha_; }
  std::string_view Tipo() const { return std::string_view(linha_).substr(0, 2); }
  long NumeroLinha() const { return numero_; }

  std::string_view Bruto(int posicao, int tamanho) const { return CampoBruto(linha_, posicao, tamanho); }
  std::string_view Aparado(int posicao, int tamanho) const { return CampoAparado(linha_, posicao, tamanho); }
  TPartesDoCampo Partes(const TCampo& campo) const { return traducao::Partes(linha_, campo); }
  // The field's value as the message will carry it, checked for characters XML
  // cannot hold.
  std::string Valor(const TCampo& campo) const;

  // Fails the run when part of the current line holds a character XML 1.0
  // cannot carry (a control character other than tab).
  void Valida(std::string_view parteDaLinha, std::string_view elemento) const;

 private:
  std::unique_ptr<plataforma::TLeitorArquivo> arquivo_;
  std::string linha_;
  long numero_ = 0;
};

}  // namespace traducao
