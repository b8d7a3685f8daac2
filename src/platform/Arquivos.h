// File operations. Paths are UTF-8 as the command line gave them; failures are
// EArquivo: what was being done, the path, and the system's own code and text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

enum class TOperacaoArquivo { Abrir, Ler, Gravar, Apagar, CriarTemporario, Compactar };

class EArquivo : public std::runtime_error {
 public:
  EArquivo(TOperacaoArquivo operacao, std::string caminho, long codigo, std::string textoSistema);
  TOperacaoArquivo Operacao() const { return operacao_; }
  const std::string& Caminho() const { return caminho_; }
  long Codigo() const { return codigo_; }  // errno, or GetLastError on Windows; 0 when none
  const std::string& TextoSistema() const { return textoSistema_; }

 private:
  TOperacaoArquivo operacao_;
  std::string caminho_;
  long codigo_;
  std::string textoSistema_;
};

// The system's text for one of its error codes (errno here, GetLastError on Windows).
std::string MensagemSistema(long codigo);
// The code the last failed call of this thread left.
long UltimoErroSistema();

bool ArquivoExiste(const std::string& caminho);

// Like DeleteFile and MoveFile: the outcome is returned, never thrown.
bool ApagaArquivo(const std::string& caminho);
bool MoveArquivo(const std::string& de, const std::string& para);

// Moves a finished file over an existing one in a single step.
void SubstituiArquivo(const std::string& de, const std::string& para);

// Writes the whole file beside its name under a name of its own, then moves it
// over `caminho`: readers see the old file or the new one, never a part.
void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes);

// Both paths name one and the same existing file.
bool MesmoArquivo(const std::string& a, const std::string& b);

void AnexaTexto(const std::string& caminho, std::string_view bytes);
std::string LeArquivoInteiro(const std::string& caminho);
// Hands the file's content to `recebe` block by block, in file order.
void LeEmBlocos(const std::string& caminho, const std::function<void(std::string_view)>& recebe);
void CopiaArquivo(const std::string& de, const std::string& para);

// Names of the entries of a directory ("." for the working one), without the
// directory; empty when it cannot be read.
std::vector<std::string> NomesNoDiretorio(const std::string& diretorio);

// Reads a binary file in blocks of the caller's choosing.
class TArquivoEntrada {
 public:
  explicit TArquivoEntrada(std::string caminho);
  TArquivoEntrada(const TArquivoEntrada&) = delete;
  TArquivoEntrada& operator=(const TArquivoEntrada&) = delete;
  ~TArquivoEntrada();

  // Up to `capacidade` next bytes; 0 only at the end. Throws on a read error.
  std::size_t Le(char* destino, std::size_t capacidade);
  const std::string& Caminho() const { return caminho_; }

 private:
  std::FILE* f_ = nullptr;
  std::string caminho_;
};

// Buffered binary output; Fecha reports what a late write or close found.
class TArquivoSaida {
 public:
  // Creates (or truncates) the file.
  explicit TArquivoSaida(std::string caminho);
  // An anonymous file that the system removes when it is closed; its path is empty.
  static TArquivoSaida Temporario();
  TArquivoSaida(TArquivoSaida&& outro) noexcept;
  TArquivoSaida& operator=(TArquivoSaida&&) = delete;
  TArquivoSaida(const TArquivoSaida&) = delete;
  ~TArquivoSaida();

  void Escreve(std::string_view bytes);
  // Overwrites the bytes at `posicao`, which the file already holds; later
  // writes still go to its end.
  void GravaEm(std::uint64_t posicao, std::string_view bytes);
  // Hands everything written to this file so far to `recebe`, block by block.
  void Rele(const std::function<void(std::string_view)>& recebe);
  void Fecha();
  const std::string& Caminho() const { return caminho_; }

 private:
  TArquivoSaida(std::FILE* f, std::string caminho);
  [[noreturn]] void Falha(TOperacaoArquivo operacao) const;

  std::FILE* f_ = nullptr;
  std::string caminho_;
};

// Reads a text file line by line. A line ends at LF; every CR is dropped, so
// CR LF ends a line too. Lines may be of any length.
class TLeitorArquivo {
 public:
  explicit TLeitorArquivo(const std::string& caminho);
  TLeitorArquivo(const TLeitorArquivo&) = delete;
  TLeitorArquivo& operator=(const TLeitorArquivo&) = delete;
  ~TLeitorArquivo();

  // False at the end of the file; throws on a read error.
  bool LeLinha(std::string& linha);

 private:
  bool Enche();

  std::FILE* f_ = nullptr;
  std::string caminho_;
  std::string buffer_;
  std::size_t inicio_ = 0;
  std::size_t fim_ = 0;
  bool acabou_ = false;
};

}  // namespace plataforma
