/*
 * Looks up a named setting first in the process environment and then in an INI file beside the
 * executable, and builds the HTTP transport options from such settings. Configuracao tries the
 * environment, finds the file with CaminhoIni and parses it with ValorIni, and converts the value
 * from Windows-1252 to UTF-8 when it is not valid UTF-8. ConfiguracaoSegundos turns a value into a
 * positive number of seconds, and OpcoesTransporte uses it for the three time-outs.
 */
#include "submit/Configuracao.h"

#include "VersaoProjeto.h"

#include <cerrno>
#include <cstdlib>

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Texto.h"
#include "platform/Versao.h"

namespace submissao {
namespace {

constexpr const char* kArquivoIni = "tramaldo.ini";
constexpr std::string_view kSecao = "tramaldo";

}  // namespace

std::string ValorIni(std::string_view conteudo, std::string_view nome) {
  // A UTF-8 byte order mark would otherwise become part of the first line's name.
  if (conteudo.starts_with("\xEF\xBB\xBF")) conteudo.remove_prefix(3);
  bool naSecao = true;  // names before any section count
  std::string valor;
  while (!conteudo.empty()) {
    const auto fim = conteudo.find('\n');
    std::string_view linha = plataforma::Aparado(conteudo.substr(0, fim));
    // A last line without '\n' is consumed whole, which ends the loop.
    conteudo.remove_prefix(fim == std::string_view::npos ? conteudo.size() : fim + 1);
    if (linha.empty() || linha.front() == ';' || linha.front() == '#') continue;
    if (linha.front() == '[') {
      // A header without a closing ']' still leaves the section, so the names under it are
      // ignored.
      naSecao = linha.back() == ']' &&
                plataforma::IgualSemCaixa(plataforma::Aparado(linha.substr(1, linha.size() - 2)), kSecao);
      continue;
    }
    const auto igual = linha.find('=');
    if (!naSecao || igual == std::string_view::npos) continue;
    if (!plataforma::IgualSemCaixa(plataforma::Aparado(linha.substr(0, igual)), nome)) continue;
    std::string_view v = plataforma::Aparado(linha.substr(igual + 1));
    // Quotes are removed only as a matching pair around the whole value.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    valor = v;  // the last one wins, as in the environment
  }
  return valor;
}

std::string CaminhoIni() {
  const std::string executavel = plataforma::CaminhoExecutavel(nullptr);
  const auto barra = executavel.find_last_of("/\\");
  // Without any separator in the executable's path, the bare name is relative to the working
  // folder.
  return barra == std::string::npos ? kArquivoIni : executavel.substr(0, barra + 1) + kArquivoIni;
}

std::string Configuracao(const std::string& nome) {
  std::string valor = plataforma::VariavelAmbiente(nome.c_str());
  // A variable set to an empty text counts as unset and falls through to the file.
  if (!valor.empty()) return valor;
  const std::string ini = CaminhoIni();
  if (!plataforma::ArquivoExiste(ini)) return {};
  valor = ValorIni(plataforma::LeArquivoInteiro(ini), nome);
  // Notepad saves in the ANSI code page unless told otherwise.
  return plataforma::Utf8Valido(valor) ? valor : plataforma::Cp1252ParaUtf8(valor);
}

long ConfiguracaoSegundos(const std::string& nome, long padrao) {
  const std::string valor = Configuracao(nome);
  if (valor.empty()) return padrao;
  char* fim = nullptr;
  errno = 0;
  const long n = std::strtol(valor.c_str(), &fim, 10);
  // Trailing characters ("30s"), zero or negative numbers, and out-of-range values (errno ERANGE)
  // all give the default.
  return (errno != 0 || *fim != '\0' || n <= 0) ? padrao : n;
}

plataforma::TOpcoesHttp OpcoesTransporte() {
  plataforma::TOpcoesHttp opcoes;
  opcoes.segundosConexao = ConfiguracaoSegundos("TRAMALDO_TIMEOUT_CONEXAO", 60);
  opcoes.segundosInatividade = ConfiguracaoSegundos("TRAMALDO_TIMEOUT_INATIVIDADE", 300);
  // Long enough for a large upload on a slow line.
  opcoes.segundosPrazoTotal = ConfiguracaoSegundos("TRAMALDO_PRAZO_TOTAL", 1800);
  // The build's own number: a test program or a copy without its resource sends the same.
  opcoes.agenteUsuario = "Tramaldo/" TRAMALDO_VERSAO_TEXTO;
  return opcoes;
}

}  // namespace submissao
