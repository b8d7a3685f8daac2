/*
 * Parses the checker's command line, takes the schema path from an argument or else from the
 * settings, runs Verifica on the input, and prints each finding followed by a summary. The exit
 * status is 0 when no errors were found and 1 when some were. It is 2 when the arguments, the
 * settings, the check itself or the output write fail. With --json the findings go to standard
 * output and the summary to standard error, so standard output holds only the findings' lines.
 */
#include <string>
#include <string_view>
#include <vector>

#include "platform/Aplicacao.h"
#include "platform/Configuracao.h"
#include "verify/Relatorio.h"
#include "verify/Verificacao.h"

namespace {

// Key read from the settings only when no schema argument was given.
constexpr std::string_view kXsd = "TRAMALDO_XSD";

constexpr std::string_view kUso =
    "Uso: tramaldo-verifica ARQUIVO [--schema ARQUIVO.XSD] [--json]\n"
    "Confere um arquivo do Tramaldo antes do envio, sem enviar nada: traduz como o comunicador,\n"
    "aponta cada problema com linha e colunas e, com o schema da ANVISA (--schema, ou TRAMALDO_XSD\n"
    "no ambiente ou no tramaldo.ini ao lado do programa), valida a mensagem. Saída 0: sem erros; 1: erros; "
    "2: a verificação não pôde ser feita.\n";

using plataforma::TFluxoPadrao;

bool Escreve(TFluxoPadrao fluxo, std::string_view texto) {
  return plataforma::EscreveNoFluxo(fluxo, texto);
}

// Writes the problem, if any, then the usage text to standard error and returns 2, so each caller
// can return its result directly; --help gets the same status 2.
int Uso(std::string_view problema) {
  if (!problema.empty()) Escreve(TFluxoPadrao::Erro, "tramaldo-verifica: " + std::string(problema) + "\n");
  Escreve(TFluxoPadrao::Erro, kUso);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // UTF-8, on Windows from the wide command line: accented paths arrive whole.
  const std::vector<std::string> args = plataforma::ArgumentosLinhaComando(argc, argv);
  const auto n = args.size();
  std::string entrada, esquema;
  bool json = false, esquemaDado = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view a = args[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--schema") {
      // "--schema" as the last argument has no path after it to take.
      if (i + 1 >= n) return Uso("--schema precisa do caminho do XSD");
      esquema = args[++i];
      esquemaDado = true;
    } else if (a.rfind("--schema=", 0) == 0) {
      // Nine is the length of "--schema=", so "--schema=a.xsd" leaves "a.xsd"; an empty value is
      // rejected after the loop.
      esquema = a.substr(9);
      esquemaDado = true;
    } else if (a == "--help" || a == "-h") {
      return Uso({});
    } else if (a.rfind("--", 0) == 0 || !entrada.empty()) {
      return Uso("argumento não reconhecido: " + std::string(a));
    } else {
      entrada = a;
    }
  }
  if (entrada.empty()) return Uso("falta o arquivo a verificar");
  // An explicit empty path is an error rather than a silent skip of schema validation or a
  // fallback to the settings.
  if (esquemaDado && esquema.empty()) return Uso("--schema precisa do caminho do XSD");
  // The settings are read only when no schema argument was given, so the command line wins over
  // them.
  if (!esquemaDado) {
    // tramaldo's settings share the file: only this one is the checker's.
    const plataforma::TConfiguracaoLida lida = plataforma::LeConfiguracao({kXsd}, false);
    if (lida.falha) {
      const plataforma::EArquivoIni& f = *lida.falha;
      Escreve(TFluxoPadrao::Erro, "tramaldo-verifica: o arquivo de configuração \"" + f.Caminho() + "\" " +
                                      (f.Linha() ? "tem um problema na linha " + std::to_string(f.Linha())
                                                 : std::string("não pôde ser lido ou decodificado")) +
                                      "; tramaldo --help descreve o formato\n");
      return 2;
    }
    // With the key absent the schema stays empty, which Verifica takes as no schema validation.
    if (const auto v = lida.valores.find(kXsd); v != lida.valores.end()) esquema = v->second.valor;
  }

  try {
    const verificacao::TResultado r = verificacao::Verifica(entrada, esquema);
    std::string saida;
    for (const auto& a : r.achados)
      saida += (json ? verificacao::LinhaJson(a) : verificacao::LinhaTexto(a)) + "\n";
    const std::string resumo = verificacao::Resumo(r, !esquema.empty()) + "\n";
    bool escrito = true;
    if (json) {
      escrito = Escreve(TFluxoPadrao::Saida, saida);
      Escreve(TFluxoPadrao::Erro, resumo);
    } else {
      escrito = Escreve(TFluxoPadrao::Saida, saida + resumo);
    }
    // A failed write of the findings makes the status 2, whatever number of errors was found.
    if (!escrito) return 2;
    return r.erros > 0 ? 1 : 0;
  } catch (const std::exception& e) {
    Escreve(TFluxoPadrao::Erro, "tramaldo-verifica: " + std::string(e.what()) + "\n");
    return 2;
  }
}
