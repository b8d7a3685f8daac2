/*
 * Holds the input file's current line and cuts fields out of it by 1-based position and rule.
 * Avanca reads the next line and rejects files saved as UTF-16 or UTF-8 before any field is read.
 * Valor then takes a field from that line, failing on control characters XML cannot carry. The
 * free functions work on any line, so code without a reader, such as the catalogue, can use them.
 */
#include "translate/Leitor.h"

#include <stdexcept>

#include "platform/Arquivos.h"
#include "platform/Texto.h"

namespace traducao {

std::string_view CampoBruto(std::string_view linha, int posicao, int tamanho) {
  const auto inicio = static_cast<std::size_t>(posicao - 1);
  // A field starting past the line's end is empty, and one running past it is cut at the end: on a
  // 10-byte line, position 8 with size 5 gives 3 bytes.
  if (inicio >= linha.size()) return linha.substr(linha.size());
  return linha.substr(inicio, static_cast<std::size_t>(tamanho));
}

std::string_view CampoAparado(std::string_view linha, int posicao, int tamanho) {
  return plataforma::AparadoDeControle(CampoBruto(linha, posicao, tamanho));
}

TPartesDoCampo Partes(std::string_view linha, const TCampo& c) {
  switch (c.regra) {
    case TRegra::Data:
      // A date's width is fixed at 8 whatever tamanho says: YYYY at posicao, MM at +4, DD at +6.
      return {{CampoBruto(linha, c.posicao, 4), CampoBruto(linha, c.posicao + 4, 2),
               CampoBruto(linha, c.posicao + 6, 2)},
              3};
    case TRegra::Bruto:
      return {{CampoBruto(linha, c.posicao, c.tamanho)}};
    case TRegra::Aparado:
      break;
  }
  return {{CampoAparado(linha, c.posicao, c.tamanho)}};
}

std::string ValorDoCampo(std::string_view linha, const TCampo& c) {
  const TPartesDoCampo p = Partes(linha, c);
  std::string valor(p.partes[0]);
  // Pieces are joined with "-", so a date field lying wholly past the line's end gives "--" rather
  // than an empty value.
  for (int i = 1; i < p.quantidade; ++i) valor.append(1, '-').append(p.partes[i]);
  return valor;
}

std::string CampoData(std::string_view linha, int p) {
  return ValorDoCampo(linha, {{}, p, 8, TRegra::Data});
}

TFormaUtf16 FormaUtf16(std::string_view primeiraLinha) {
  if (primeiraLinha.starts_with("\xFF\xFE") || primeiraLinha.starts_with("\xFE\xFF"))
    return TFormaUtf16::ComMarca;
  // The header's type is two letters: in UTF-16 one byte of each is NUL, little- or big-endian.
  if (primeiraLinha.size() >= 2 && (primeiraLinha[0] == '\0') != (primeiraLinha[1] == '\0'))
    return TFormaUtf16::SemMarca;
  return TFormaUtf16::Nenhuma;
}

TLeitor::TLeitor(const std::string& caminho)
    : arquivo_(std::make_unique<plataforma::TLeitorArquivo>(caminho)) {}

// Defined here, where TLeitorArquivo is a complete type, as the unique_ptr's deleter requires.
TLeitor::~TLeitor() = default;

void TLeitor::Avanca() {
  // The count in the message is the number of lines read so far, since numero_ is raised only
  // after a successful read.
  if (!arquivo_->LeLinha(linha_))
    throw std::runtime_error("Arquivo incompleto: o registro final \"99\" não foi encontrado após " +
                             std::to_string(numero_) + " linhas.");
  ++numero_;
  if (const TFormaUtf16 forma = numero_ == 1 ? FormaUtf16(linha_) : TFormaUtf16::Nenhuma;
      forma != TFormaUtf16::Nenhuma)
    throw std::runtime_error(
        "O arquivo está gravado em UTF-16, não em Windows-1252 (ANSI): " +
        std::string(forma == TFormaUtf16::ComMarca ? "começa com a marca de ordem de bytes"
                                                   : "bytes nulos entre os caracteres") +
        " na linha 1. Salve o arquivo como Windows-1252 e execute de novo; nada foi enviado.");
  // A file saved as UTF-8 would shift every field after its first accented
  // letter, or put the mark before the header's type: it must not be sent.
  const bool marca = numero_ == 1 && linha_.starts_with(plataforma::kMarcaUtf8);
  const std::size_t posicao = marca ? 0 : plataforma::PosicaoUtf8Latino(linha_);
  if (marca || posicao != std::string::npos)
    throw std::runtime_error(
        "O arquivo está gravado em UTF-8, não em Windows-1252 (ANSI): " +
        std::string(marca ? "começa com a marca de ordem de bytes" : "caractere acentuado em UTF-8") +
        " na linha " + std::to_string(numero_) + (marca ? "" : ", posição " + std::to_string(posicao + 1)) +
        ". Salve o arquivo como Windows-1252 e execute de novo; nada foi enviado.");
}

void TLeitor::Valida(std::string_view parte, std::string_view elemento) const {
  for (std::size_t i = 0; i < parte.size(); ++i) {
    const auto c = static_cast<unsigned char>(parte[i]);
    if (c < 0x20 && c != '\t') {
      // The part must be a view into linha_, as Partes returns, for this pointer difference to
      // give its 1-based position on the line.
      const auto posicao = parte.data() + i - linha_.data() + 1;
      throw std::runtime_error("Caractere de controle (código " + std::to_string(c) + ") na linha " +
                               std::to_string(numero_) + ", posição " + std::to_string(posicao) +
                               ", elemento " + std::string(elemento) + ": o XML não admite este caractere.");
    }
  }
}

std::string TLeitor::Valor(const TCampo& c) const {
  const TPartesDoCampo p = Partes(c);
  // Each piece is checked before the pieces are joined, so a control character in a date's year,
  // month or day is reported at its own position.
  for (int i = 0; i < p.quantidade; ++i) Valida(p.partes[i], c.elemento);
  return ValorDoCampo(linha_, c);
}

}  // namespace traducao
