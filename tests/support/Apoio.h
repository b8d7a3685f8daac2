// Helpers shared by the tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace apoio {

// A fixed-width line built by placing values at 1-based positions, so that a
// fixture reads like the record layout instead of a hand-counted string.
// Positions not given stay blank; the line is as long as its last value ends.
class Linha {
 public:
  explicit Linha(std::string_view tipo) { Em(1, tipo); }
  // Places `valor` (Windows-1252 bytes) at `posicao`.
  Linha& Em(int posicao, std::string_view valor);
  // Pads with blanks up to `tamanho` characters.
  Linha& Ate(int tamanho);
  operator std::string() const { return texto_; }
  const std::string& Texto() const { return texto_; }

 private:
  std::string texto_;
};

// UTF-8 literal to Windows-1252 bytes, for fixtures with accents.
std::string Cp1252(std::string_view utf8);

// Joins lines with CR LF, as the pharmacy systems write them.
std::string Arquivo(std::initializer_list<std::string> linhas, std::string_view fim = "\r\n");

std::string LeArquivo(const std::filesystem::path& p);
void GravaArquivo(const std::filesystem::path& p, std::string_view conteudo);

// A fresh directory that becomes the working directory for the test's life.
class DiretorioTemporario {
 public:
  DiretorioTemporario();
  ~DiretorioTemporario();
  DiretorioTemporario(const DiretorioTemporario&) = delete;
  DiretorioTemporario& operator=(const DiretorioTemporario&) = delete;
  const std::filesystem::path& Caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
  std::filesystem::path anterior_;
};

struct ResultadoProcesso {
  int status = -1;
  std::string saida;  // standard output
  std::string erros;  // standard error
};

// Runs a program with arguments in the current directory; `ambiente` entries
// ("NOME=valor") are added to the environment.
ResultadoProcesso Executa(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& ambiente = {});

// The reference files of the agency, when present beside the project.
std::filesystem::path Referencia(std::string_view arquivo);
bool TemReferencia();

// The example movement file (every record family) with its body repeated to
// `linhas` lines in all, header and end record included.
std::string MovimentoRepetido(long linhas);

// Names in the working directory that hold `parte`.
std::vector<std::string> ArquivosCom(std::string_view parte);

// Lines of a result file (CR LF separated), without their line ends.
std::vector<std::string> LinhasRetorno(const std::string& conteudo);

}  // namespace apoio

#include "translate/DadosTransmissao.h"

namespace apoio {

struct Traducao {
  std::string xml;  // the saved message, ISO-8859-1 bytes
  DadosTransmissao dados;
};

// Translates `conteudo` (the input file's bytes) in the current directory and
// returns the saved message; failures propagate.
Traducao TraduzTexto(const std::string& conteudo);

// The message without its declaration line, for comparing bodies.
std::string SemDeclaracao(const std::string& xml);

}  // namespace apoio

namespace apoio {

// `<nome>conteudo</nome>`, for writing the expected parts of a message.
std::string Elemento(std::string_view nome, std::string_view conteudo = {});

// What the first element of that name holds, markup included; empty when the
// message has no such element.
std::string Conteudo(const std::string& xml, std::string_view elemento);

// A header line (01 or 31) of the demo pharmacy, environment "1".
Linha Cabecalho(std::string_view tipo);

// What the two containers hold after translating `cabecalho`, `linhas` and the end record.
struct Corpo {
  std::string medicamentos, insumos;
};
Corpo TraduzCorpo(const std::vector<std::string>& linhas, const std::string& cabecalho = Cabecalho("01"));

}  // namespace apoio
