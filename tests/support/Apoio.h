// Helpers shared by the tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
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
  int status = -1;        // exit status; 128 + signal when killed
  std::string saida;      // standard output
  std::string erros;      // standard error
  bool esgotado = false;  // killed for running past its time
};

// How long a child may run before it is killed and the test fails.
inline constexpr std::chrono::seconds kLimiteProcesso{90};

// A child process started at once, in `pasta` (the current directory when
// empty). `ambiente` entries ("NOME=valor") are added to the environment; its
// standard output and error are kept for Espera. A program that cannot be
// started fails the test; a child still running when the object ends is killed.
class Processo {
 public:
  Processo(const std::string& programa, const std::vector<std::string>& argumentos,
           const std::vector<std::string>& ambiente = {}, const std::filesystem::path& pasta = {});
  ~Processo();
  Processo(const Processo&) = delete;
  Processo& operator=(const Processo&) = delete;

  // Waits for the end; past `limite` the child is killed and the test fails.
  ResultadoProcesso Espera(std::chrono::milliseconds limite = kLimiteProcesso);
  // Kills the child at once (SIGKILL, TerminateProcess); Espera still collects it.
  void Mata();
#ifndef _WIN32
  void Sinaliza(int sinal);
#else
  // Ends a child still running, with that status, as the task manager would;
  // false when it had ended by itself already.
  bool Termina(unsigned status);
#endif
  // What the child has written so far, while it runs.
  std::string SaidaAteAgora() const;
  std::string ErrosAteAgora() const;

 private:
  struct Dados;
  std::unique_ptr<Dados> d_;
};

// Runs a program to its end (see Processo).
ResultadoProcesso Executa(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& ambiente = {},
                          std::chrono::milliseconds limite = kLimiteProcesso);

// A run of tramaldo in the current (temporary) directory.
struct Rodada {
  ResultadoProcesso processo;
  std::vector<std::string> linhas;  // of the result file, without their line ends
  // The answer line's text after its time stamp, as written (Windows-1252);
  // empty unless the result file has its three lines.
  std::string Resposta() const;
};

// Writes `entrada` to ENTRADA.TXT, runs tramaldo on it with RETORNO.TXT for
// the result and reads that back.
Rodada RodaTramaldo(const std::string& entrada, const std::vector<std::string>& ambiente = {});

// The text has the form of the pattern, where "#" stands for any digit and
// every other character for itself.
bool Molde(std::string_view texto, std::string_view molde);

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

// Who sends, from when to when, and to which environment: what the header
// (01, 31) and query (41) lines carry. Values are placed as given (Windows-1252
// bytes); the defaults are the demo pharmacy's.
struct Acesso {
  std::string cnpj = "11222333000181";
  std::string cpf = "12345678909";
  std::string inicio = "20240301";
  std::string fim = "20240331";
  std::string email = "demo@farmacia.example";
  std::string senha = "demo123";
  std::optional<std::string> ambiente = "1";  // nothing: the line ends before the flag
};

// A movement (01) or inventory (31) header line.
Linha Cabecalho(std::string_view tipo, const Acesso& acesso = {});
// A query line (41) for the archive of digest `hash`.
Linha Consulta(std::string_view hash, const Acesso& acesso = {});

// The head line of an invoice group (02, 06, 09, 13, 19).
struct NotaFiscal {
  std::string numero = "000012345";
  std::string tipoOperacao = "1";
  std::string data = "20240304";
  std::string origem = "60665981000118";
  std::string destino = "11222333000181";
  std::string dataMovimento = "20240305";  // receipt or transfer date
};
Linha LinhaNotaFiscal(std::string_view tipo, const NotaFiscal& nota = {});

// A sale header (04, 11, 17) with prescriber, buyer and patient; names are
// given in UTF-8 and placed in Windows-1252.
struct Venda {
  std::string tipoReceituario = "2";
  std::string notificacao = "SP12345678";
  std::string dataPrescricao = "20240310";
  std::string uso = "1";
  std::string dataVenda = "20240311";
  std::string prescritor = "Dra. Márcia Conceição Araújo";
  std::string registro = "123456";
  std::string conselho = "CRM";
  std::string ufConselho = "SP";
  std::string comprador = "José Antônio da Silva";
  std::string tipoDocumento = "2";
  std::string documento = "123456789";
  std::string orgao = "SSP";
  std::string ufDocumento = "SP";
  std::string paciente = "Ana Luíza Gonçalves";
  std::string idade = "35";
  std::string unidadeIdade = "1";
  std::string sexo = "2";
  std::string cid = "F32";
};
Linha LinhaVenda(std::string_view tipo, const Venda& venda = {});

// A whole, valid line of an item or single record of the demo pharmacy: 03,
// 05, 07, 08, 10, 12, 14, 15, 16, 18, 21, 32 or 33.
Linha Exemplo(std::string_view tipo);

// The types of the lines a record of type `tipo` needs before it to be read,
// from the catalogue of records: its file's header and, for an item, its
// group's first line.
std::vector<std::string_view> TiposAntes(std::string_view tipo);

// What the two containers hold after translating `cabecalho`, `linhas` and the end record.
struct Corpo {
  std::string medicamentos, insumos;
};
Corpo TraduzCorpo(const std::vector<std::string>& linhas, const std::string& cabecalho = Cabecalho("01"));

}  // namespace apoio
