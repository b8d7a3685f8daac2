// The settings' sources: the process environment, then tramaldo.ini beside the
// executable. Which names exist and what their values mean is decided above;
// this reads, decodes and splits, and reports what it met as facts.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

enum class TOrigemConfiguracao { Ambiente, ArquivoIni };

struct TValorConfigurado {
  std::string valor;  // UTF-8
  TOrigemConfiguracao origem = TOrigemConfiguracao::Ambiente;
  std::size_t linha = 0;  // in tramaldo.ini, from 1
};

// tramaldo.ini could not be taken whole. The facts only; the caller words them.
class EArquivoIni : public std::runtime_error {
 public:
  enum class Motivo {
    Leitura,           // the file exists but could not be read (Codigo, TextoSistema)
    Codificacao,       // a UTF-16 file cut in the middle of a character, or NUL bytes without a BOM
    LinhaInvalida,     // not blank, a comment, a [section] or NAME=value (Trecho: the line)
    SecaoAberta,       // "[" without its "]" (Trecho: the line)
    NomeDesconhecido,  // a name no one reads, where the program reads (Trecho: the name)
  };
  EArquivoIni(Motivo motivo, std::string caminho, std::size_t linha, std::string trecho = {}, long codigo = 0,
              std::string textoSistema = {});
  Motivo Qual() const { return motivo_; }
  const std::string& Caminho() const { return caminho_; }
  std::size_t Linha() const { return linha_; }           // 0 for the whole file
  const std::string& Trecho() const { return trecho_; }  // raw: may hold control characters
  long Codigo() const { return codigo_; }
  const std::string& TextoSistema() const { return textoSistema_; }

 private:
  Motivo motivo_;
  std::string caminho_;
  std::size_t linha_;
  std::string trecho_;
  long codigo_;
  std::string textoSistema_;
};

struct TConfiguracaoLida {
  // The names set, by the spelling the caller gave: an environment variable set
  // and non-empty wins over the file; the file's last line of a name wins.
  std::map<std::string, TValorConfigurado, std::less<>> valores;
  // The first problem of the file. The lines that could be read are in
  // `valores` even then, so that the caller can report through them.
  std::optional<EArquivoIni> falha;
};

// tramaldo.ini in the running executable's folder.
std::string CaminhoIni();

// The text of an INI file as UTF-8: UTF-8 with or without its byte-order mark,
// UTF-16 LE or BE with theirs, else Windows-1252 when the bytes are not UTF-8.
// Throws EArquivoIni(Codificacao).
std::string DecodificaIni(std::string_view bytes, const std::string& caminho);

// Reads `nomes` (compared without case) from the environment and from the INI
// file at `caminhoIni`, when it exists. The program reads the [tramaldo] section
// and the lines before any section; other sections are skipped but for their
// headers. A name not in `nomes` is a failure where the program reads when
// `desconhecidoFalha`, and skipped otherwise.
TConfiguracaoLida LeConfiguracao(const std::vector<std::string_view>& nomes, bool desconhecidoFalha,
                                 const std::string& caminhoIni = CaminhoIni());

}  // namespace plataforma
