// File operations. Paths are UTF-8 as the command line gave them; failures are
// EArquivo: what was being done, the path, and the system's own code and text.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sistema.h"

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

// Like DeleteFile and MoveFile: the outcome is returned, never thrown. A
// folder is never removed; a link is removed itself, not what it points to.
bool ApagaArquivo(const std::string& caminho);
bool MoveArquivo(const std::string& de, const std::string& para);

// How long a replace waits, on Windows, for a program that holds the target
// open (a viewer, a virus scanner) to let it go.
inline constexpr std::chrono::milliseconds kEsperaPorArquivoRetido{5000};

// Removes the file if there is one; throws EArquivo(Apagar) with the system's
// code when it stays. A file held by another program (Windows) is tried again
// for up to `espera`.
void RemoveArquivo(const std::string& caminho, std::chrono::milliseconds espera);

// Moves a finished file over an existing one in a single step, durably: the
// file is flushed to the disk first, and (POSIX) its folder after the move.
void SubstituiArquivo(const std::string& de, const std::string& para,
                      std::chrono::milliseconds espera = kEsperaPorArquivoRetido);

// Writes the whole file beside its name under a new name of its own, flushes
// it, then moves it over `caminho` as SubstituiArquivo does: readers see the
// old file or the new one, never a part, even after a power cut.
void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes);

// The path with its folder, for messages: a relative one joined to the
// working folder; as it stands when that cannot be had.
std::string CaminhoCompleto(const std::string& caminho);

// Both paths name one and the same existing file.
bool MesmoArquivo(const std::string& a, const std::string& b);

enum class TDurabilidade {
  Normal,      // left to the system's cache
  Sincroniza,  // on the disk before the call returns
};

// Appends to the file, creating it if need be. A link at the name is refused
// (EArquivo Abrir; ELOOP on POSIX), never followed.
void AnexaTexto(const std::string& caminho, std::string_view bytes,
                TDurabilidade durabilidade = TDurabilidade::Normal);
// Flushes an existing file's content to the disk.
void SincronizaArquivo(const std::string& caminho);
std::string LeArquivoInteiro(const std::string& caminho);
// Hands the file's content to `recebe` block by block, in file order.
void LeEmBlocos(const std::string& caminho, const std::function<void(std::string_view)>& recebe);
void CopiaArquivo(const std::string& de, const std::string& para);

enum class TTipoEntrada { Arquivo, Diretorio, Ligacao, Outro };

struct TEntradaDiretorio {
  std::string nome;   // without the directory
  TTipoEntrada tipo;  // of the entry itself: a link is a Ligacao, whatever it points to
};

// The entries of a directory ("." for the working one), "." and ".." left out;
// empty when it cannot be read.
std::vector<TEntradaDiretorio> EntradasDoDiretorio(const std::string& diretorio);
// Their names only.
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
  const std::string& Caminho() const { return arquivo_.Caminho(); }

 private:
  sistema::TDescritor arquivo_;
};

// `nome` in the system's folder for temporary files (TMPDIR or /tmp; %TEMP% on
// Windows, wide, whatever letters the user's folder has).
std::string CaminhoTemporario(std::string_view nome);

// An anonymous file in the system's folder for temporary files, gone once
// closed: written through a buffer, then read back from its start.
class TArquivoTemporario {
 public:
  TArquivoTemporario();
  TArquivoTemporario(const TArquivoTemporario&) = delete;
  TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
  ~TArquivoTemporario();

  void Escreve(std::string_view bytes);
  // Hands what was written to the reads that follow, from the first byte.
  void VoltaAoInicio();
  // Up to `capacidade` next bytes, fewer only at the end; 0 at the end.
  std::size_t Le(char* destino, std::size_t capacidade);

 private:
  sistema::TDescritor arquivo_;
  std::string pendente_;  // written, not yet handed to the system
  std::string lido_;      // read from the system, not yet handed to the caller
  std::size_t inicioLido_ = 0;
};

enum class TCriacao {
  Substitui,  // an existing file at the name is truncated
  Nova,       // the name must be free (a temporary's): an existing file fails the open
};

// Buffered binary output; Fecha reports what a late write or close found.
// A link at the name is refused (EArquivo Abrir), never followed.
class TArquivoSaida {
 public:
  explicit TArquivoSaida(std::string caminho, TCriacao criacao = TCriacao::Substitui);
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
  const std::string& Caminho() const { return arquivo_.Caminho(); }

 private:
  explicit TArquivoSaida(sistema::TDescritor arquivo);
  void Despeja();

  sistema::TDescritor arquivo_;
  std::string pendente_;  // written by the caller, not yet handed to the system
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

  sistema::TDescritor arquivo_;
  std::string buffer_;
  std::size_t inicio_ = 0;
  std::size_t fim_ = 0;
  bool acabou_ = false;
};

}  // namespace plataforma
