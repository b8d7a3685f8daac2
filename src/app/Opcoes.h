// Every setting of the program in one table, read once at the start of a run
// into TOpcoes. Nothing else reads a setting by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Configuracao.h"
#include "submit/Opcoes.h"

namespace aplicacao {

struct TOpcoes {
  submissao::TOpcoesEnvio envio;
  bool status = false;          // write the status file
  long esperaTrava = 600;       // seconds to wait for another run in the folder
  std::string mensagemArquivo;  // where the messages for the user go instead of a box
};

enum class TTipoOpcao {
  Endereco,  // an http or https URL with a host, without user information
  Segundos,  // a whole number from kSegundosMinimo to kSegundosMaximo
  Escolha,   // one of `escolhas`, without regard to case
  Caminho,   // a file's path
};

inline constexpr long kSegundosMinimo = 1;
inline constexpr long kSegundosMaximo = 86400;  // a day: no call or wait of a run is longer

struct TDefinicaoOpcao {
  std::string_view nome;
  std::string_view padrao;  // empty: none
  TTipoOpcao tipo;
  std::vector<std::string_view> escolhas;
  std::string_view descricao;  // one line, Portuguese, for --help and the documents
  // Stores a checked, non-empty value; null for a setting of tramaldo-verifica,
  // accepted here so that one tramaldo.ini serves both programs.
  void (*aplica)(TOpcoes&, const std::string& valor);
};

const std::vector<TDefinicaoOpcao>& TabelaOpcoes();

// What could be read, and the first problem met, worded for the result file.
// Each setting that failed keeps its default.
struct TLeituraOpcoes {
  TOpcoes opcoes;
  std::optional<std::string> falha;
};

// The settings from the environment and tramaldo.ini. Never throws.
TLeituraOpcoes LeOpcoes(const std::string& caminhoIni = plataforma::CaminhoIni());

// The same, from what the sources gave.
TLeituraOpcoes InterpretaOpcoes(const plataforma::TConfiguracaoLida& lida);

// The settings' part of --help.
std::string AjudaOpcoes();

// `texto` fit for one line of the result file: control characters and bytes
// that are not UTF-8 written as escapes (\r, \n, \t, \xHH, \u0085).
std::string TextoVisivel(std::string_view texto);

}  // namespace aplicacao
