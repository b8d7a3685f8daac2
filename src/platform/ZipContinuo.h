// ZIP archives (PKWARE application note) of a single entry, written while the
// entry's content is still being produced: the content is deflated on a thread
// of its own and its CRC-32 taken as it passes; once the data is whole, the
// CRC and sizes are written back into the local header (the classic form: no
// data descriptor, which some readers ignore). libzip cannot write an archive
// from a stream, hence the headers of our own over zlib.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plataforma {

// The archive could not be made. The facts only; the caller words the message.
// A failure to write the archive's file is an EArquivo.
class ECompactacao : public std::runtime_error {
 public:
  enum class Motivo {
    Inicio,       // zlib would not set up the compressor
    Compressor,   // zlib refused the stream
    LimiteZip32,  // the entry or the archive passes 4 GiB, the limit of ZIP without ZIP64
    OrigemMudou,  // the file read back for a stored entry is not what was compressed
    Linha,        // the system would not start the compressor's thread
  };
  // `caminho`: the archive; for OrigemMudou, the file read back.
  ECompactacao(Motivo motivo, std::string caminho, int codigo, std::string textoBiblioteca);
  Motivo Qual() const { return motivo_; }
  const std::string& Caminho() const { return caminho_; }
  // zlib's return code, or for Linha the system's (errno); 0 when neither failed.
  int Codigo() const { return codigo_; }
  const std::string& TextoBiblioteca() const { return textoBiblioteca_; }

 private:
  Motivo motivo_;
  std::string caminho_;
  int codigo_;
  std::string textoBiblioteca_;
};

struct TZipConcluido {
  std::uint64_t tamanho = 0;  // bytes of the archive
  std::string md5;            // of exactly those bytes, 32 upper-case hexadecimal digits
  bool armazenado = false;    // the entry is stored rather than deflated
};

class TZipContinuo {
 public:
  // Creates (or truncates) the archive at `caminho`; the entry's content will
  // be deflated at `nivel` (0 to 9).
  TZipContinuo(std::string caminho, std::string nomeEntrada, int nivel);
  // Stops the compressor. An archive not concluded is left as it stands for
  // its owner to remove.
  ~TZipContinuo();
  TZipContinuo(const TZipContinuo&) = delete;
  TZipContinuo& operator=(const TZipContinuo&) = delete;

  // Hands over a copy of the entry's next bytes; waits while the compressor is
  // a few blocks behind, so memory stays flat. A failure of the compressor (a
  // write, the format's size limit) is thrown here or by Conclui.
  void Escreve(std::string_view dados);

  // Ends the entry and writes the central directory. When deflating did not
  // make the entry smaller (an empty entry included) the archive is written
  // again with the entry stored, read back from `origem`, a file holding
  // exactly the bytes handed to Escreve.
  // The entry is dated `dia` at 00:00; without a day, or with one the format
  // cannot hold (before 1980, after 2107), 1980-01-01, the format's first day.
  TZipConcluido Conclui(const std::string& origem, std::optional<std::chrono::year_month_day> dia);

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace plataforma
