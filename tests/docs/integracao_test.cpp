// The integrators' guide and the README against the program: the settings with
// their defaults, the status file's fields and steps, the failure texts quoted
// and the version shown.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Estado.h"
#include "app/Opcoes.h"
#include "support/Apoio.h"

namespace {

const std::string kRaiz = TRAMALDO_RAIZ;
// Marks what varies in a quoted text: a path, a number, the system's words.
constexpr std::string_view kVaria = "\xE2\x80\xA6";  // …

std::string Guia() {
  return apoio::LeArquivo(kRaiz + "/docs/integracao.md");
}

// From the heading to the next heading of the same level or above.
std::string Secao(const std::string& texto, const std::string& titulo) {
  const auto inicio = texto.find("\n" + titulo + "\n");
  if (inicio == std::string::npos) return {};
  const std::string nivel = titulo.substr(0, titulo.find(' ') + 1);
  std::size_t fim = inicio + titulo.size() + 1;
  while ((fim = texto.find("\n#", fim)) != std::string::npos) {
    const std::size_t hashes = texto.find_first_not_of('#', fim + 1) - (fim + 1);
    if (hashes + 1 <= nivel.size()) break;
    ++fim;
  }
  return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t i = 0;
  while (i < texto.size()) {
    const auto fim = texto.find('\n', i);
    linhas.push_back(texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  return linhas;
}

// The cells of a Markdown table row; empty when the line is no row.
std::vector<std::string> Celulas(const std::string& linha) {
  std::vector<std::string> celulas;
  if (!linha.starts_with("| ")) return celulas;
  std::size_t i = 1;
  for (auto fim = linha.find(" |", i); fim != std::string::npos; fim = linha.find(" |", i)) {
    std::string celula = linha.substr(i, fim - i);
    celula.erase(0, celula.find_first_not_of(' '));
    celulas.push_back(celula);
    i = fim + 2;
  }
  return celulas;
}

std::string SemCrases(std::string celula) {
  if (celula.size() >= 2 && celula.front() == '`' && celula.back() == '`')
    celula = celula.substr(1, celula.size() - 2);
  return celula;
}

TEST(Integracao, EverySettingHasItsRowWithItsDefault) {
  const std::string secao = Secao(Guia(), "## Configurações");
  ASSERT_FALSE(secao.empty());
  std::map<std::string, std::string> linhas;  // name -> default cell
  for (const std::string& linha : Linhas(secao)) {
    const auto celulas = Celulas(linha);
    if (celulas.size() >= 3 && celulas[0].starts_with("`TRAMALDO_"))
      linhas[SemCrases(celulas[0])] = SemCrases(celulas[1]);
  }
  std::set<std::string> nomes;
  for (const aplicacao::TDefinicaoOpcao& d : aplicacao::TabelaOpcoes()) {
    const std::string nome(d.nome);
    nomes.insert(nome);
    SCOPED_TRACE(nome);
    const auto linha = linhas.find(nome);
    if (linha == linhas.end()) {
      ADD_FAILURE() << "docs/integracao.md has no row for this setting";
      continue;
    }
    EXPECT_EQ(linha->second, d.padrao.empty() ? std::string("nenhum") : std::string(d.padrao));
  }
  for (const auto& [nome, padrao] : linhas)
    EXPECT_TRUE(nomes.contains(nome)) << nome << " is in the guide but the program reads no such setting";
}

// The field names of a status record, in the order they are written.
std::vector<std::string> Chaves(const std::string& json) {
  std::vector<std::string> chaves;
  const std::regex chave("\n  \"([A-Za-z]+)\": ");
  for (auto i = std::sregex_iterator(json.begin(), json.end(), chave); i != std::sregex_iterator(); ++i)
    chaves.push_back((*i)[1]);
  return chaves;
}

TEST(Integracao, TheStatusFileIsDescribedFieldByFieldAndStepByStep) {
  const std::string secao = Secao(Guia(), "## O arquivo de status");
  ASSERT_FALSE(secao.empty());
  const std::vector<std::string> escritas = Chaves(aplicacao::EstadoComoJson({}));
  ASSERT_FALSE(escritas.empty());

  // The example shows the fields the program writes, in its order.
  const auto exemplo = secao.find("```json\n");
  ASSERT_NE(exemplo, std::string::npos);
  const std::string json = "\n" + secao.substr(exemplo + 8, secao.find("```", exemplo + 8) - exemplo - 8);
  EXPECT_EQ(Chaves(json), escritas);

  // A row of the fields' table for each field, and of the steps' table for each step.
  std::set<std::string> descritos;
  for (const std::string& linha : Linhas(secao)) {
    const auto celulas = Celulas(linha);
    if (celulas.empty()) continue;
    const std::regex nome("`([A-Za-z]+)`");
    for (auto i = std::sregex_iterator(celulas[0].begin(), celulas[0].end(), nome);
         i != std::sregex_iterator(); ++i)
      descritos.insert((*i)[1]);
  }
  for (const std::string& chave : escritas) EXPECT_TRUE(descritos.contains(chave)) << chave;
  // Every value the enumeration names, however many there come to be.
  bool algumaEtapa = false;
  for (int i = 0; i < 64; ++i) {
    const std::string_view etapa = aplicacao::NomeEtapa(static_cast<aplicacao::TEtapa>(i));
    if (etapa.empty()) continue;
    algumaEtapa = true;
    EXPECT_TRUE(descritos.contains(std::string(etapa))) << etapa;
  }
  EXPECT_TRUE(algumaEtapa);
}

// The text of every string literal of the program's sources, adjacent literals joined.
std::vector<std::string> Literais(const std::string& fonte) {
  std::vector<std::string> literais;
  std::string atual;
  bool emLiteral = false;  // `atual` holds a literal that a following one may extend
  const auto fecha = [&] {
    if (emLiteral && !atual.empty()) literais.push_back(atual);
    atual.clear();
    emLiteral = false;
  };
  for (std::size_t i = 0; i < fonte.size();) {
    const char c = fonte[i];
    if (fonte.compare(i, 2, "//") == 0) {
      i = fonte.find('\n', i);
      if (i == std::string::npos) break;
    } else if (fonte.compare(i, 2, "/*") == 0) {
      i = fonte.find("*/", i);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == 'R' && i + 1 < fonte.size() && fonte[i + 1] == '"') {
      const auto abre = fonte.find('(', i);
      const std::string fim = ")" + fonte.substr(i + 2, abre - i - 2) + "\"";
      const auto termina = fonte.find(fim, abre);
      atual += fonte.substr(abre + 1, termina - abre - 1);
      emLiteral = true;
      i = termina + fim.size();
    } else if (c == '"') {
      for (++i; i < fonte.size() && fonte[i] != '"'; ++i) {
        if (fonte[i] != '\\') {
          atual += fonte[i];
          continue;
        }
        const char e = fonte[++i];
        if (e == 'n') {
          atual += '\n';
        } else if (e == 'r') {
          atual += '\r';
        } else if (e == 't') {
          atual += '\t';
        } else if (e == 'x') {
          atual += static_cast<char>(std::stoi(fonte.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else if (e == '0') {
          atual += '\0';
        } else {
          atual += e;
        }
      }
      ++i;
      emLiteral = true;
    } else if (c == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(fonte[i - 1])))) {
      fecha();
      i = fonte.find('\'', i + (fonte[i + 1] == '\\' ? 3 : 2)) + 1;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      fecha();
      ++i;
    }
  }
  fecha();
  return literais;
}

std::vector<std::string> LiteraisDoPrograma() {
  std::vector<std::string> literais;
  for (const char* pasta : {"app", "submit", "translate", "platform"})
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(kRaiz + "/src/" + pasta)) {
      const auto extensao = entrada.path().extension();
      if (extensao != ".cpp" && extensao != ".h") continue;
      for (std::string& l : Literais(apoio::LeArquivo(entrada.path()))) literais.push_back(std::move(l));
    }
  return literais;
}

// Whether the program can write `trecho` as it stands: inside one literal, or
// as the end of one, whole literals, and the start of another, for the pieces
// a sentence is built of.
bool Escrito(const std::string& trecho, const std::vector<std::string>& literais) {
  std::vector<bool> alcancado(trecho.size() + 1, false);
  for (const std::string& l : literais) {
    if (l.find(trecho) != std::string::npos) return true;
    for (std::size_t s = 0; s < l.size(); ++s)
      if (l.size() - s < trecho.size() && trecho.compare(0, l.size() - s, l, s) == 0)
        alcancado[l.size() - s] = true;
  }
  for (std::size_t k = 1; k < trecho.size(); ++k) {
    if (!alcancado[k]) continue;
    const std::string_view resto = std::string_view(trecho).substr(k);
    for (const std::string& l : literais) {
      if (l.starts_with(resto)) return true;
      if (l.size() < resto.size() && resto.starts_with(l)) alcancado[k + l.size()] = true;
    }
  }
  return false;
}

TEST(Integracao, EveryFailureTextQuotedIsOneTheProgramWrites) {
  const std::string secao = Secao(Guia(), "## Mensagens de falha");
  ASSERT_FALSE(secao.empty());
  const std::vector<std::string> literais = LiteraisDoPrograma();
  bool algumCitado = false;
  for (const std::string& linha : Linhas(secao)) {
    const auto celulas = Celulas(linha);
    if (celulas.size() < 3 || !celulas[0].starts_with('`')) continue;
    const std::string texto = SemCrases(celulas[0]);
    SCOPED_TRACE(texto);
    algumCitado = true;
    std::size_t i = 0;
    for (auto fim = texto.find(kVaria); i <= texto.size(); fim = texto.find(kVaria, i)) {
      const std::string trecho = texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
      if (!trecho.empty()) {
        EXPECT_TRUE(Escrito(trecho, literais)) << "no such text in src/: \"" << trecho << "\"";
      }
      if (fim == std::string::npos) break;
      i = fim + kVaria.size();
    }
  }
  EXPECT_TRUE(algumCitado);
}

// The checker of the quotes itself: what it must find and what it must not.
TEST(Integracao, TheQuoteCheckFindsTextsBuiltOfPieces) {
  const std::vector<std::string> literais = Literais(
      "const char* a = \"N\\xC3\\xA3o foi poss\\xC3\\xADvel abrir \";  // \"comentado\"\n"
      "std::string b = \"o arquivo \\\"\" + c + \"\\\"\" + \".\";\n"
      "char d = '\"'; auto e = \"junta\" /* x */ \"dos\";\n");
  struct Caso {
    std::string trecho;
    bool escrito;
  };
  const Caso casos[] = {
      {"Não foi possível abrir o arquivo \"", true},
      {"\".", true},
      {"juntados", true},
      {"abrir o arq", true},
      {"Não foi possível abrir a pasta", false},
      {"comentado", false},
      {"Nao foi", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(Escrito(c.trecho, literais), c.escrito) << c.trecho;
}

// The version the documents show is the one the program writes.
TEST(Documentos, TheVersionShownIsTheProjectsVersion) {
  const std::regex versao(R"((?:"|tramaldo[ _])([0-9]+\.[0-9]+\.[0-9]+)(?:"|[ _`]))");
  for (const char* documento : {"/README.md", "/docs/integracao.md"}) {
    SCOPED_TRACE(documento);
    const std::string texto = apoio::LeArquivo(kRaiz + documento);
    bool vista = false;
    for (auto i = std::sregex_iterator(texto.begin(), texto.end(), versao); i != std::sregex_iterator();
         ++i) {
      vista = true;
      EXPECT_EQ((*i)[1].str(), TRAMALDO_VERSAO_PROJETO) << (*i)[0].str();
    }
    EXPECT_TRUE(vista);
  }
}

}  // namespace
