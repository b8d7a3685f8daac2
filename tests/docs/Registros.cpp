#include "docs/Registros.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "support/Apoio.h"
#include "translate/Catalogo.h"
#include "translate/Traducao.h"

namespace registros {
namespace {

using traducao::TCampo;
using traducao::TRegra;

// Beyond the last position any layout reads.
constexpr std::size_t kLargura = 600;

// What the document says of a record type beyond its fields.
struct Registro {
  std::string_view tipo;
  std::string_view titulo;
  std::string_view descricao;
};

// One row per record type of the catalogue but the end record, whose section closes the document.
const std::vector<Registro>& Registros() {
  static const std::vector<Registro> r = {
      {"01", "movement header", "Opens a movement file; the root is `mensagemSNGPC`."},
      {"02", "medicine purchase: invoice", "Opens a group; its 03 lines follow it."},
      {"03", "medicine purchase: item", "One per medicine, after its 02 line."},
      {"04", "medicine sale to consumer: prescription", "Opens a group; its 05 lines follow it."},
      {"05", "medicine sale to consumer: item", "One per medicine, after its 04 line."},
      {"06", "medicine transfer: invoice", "Opens a group; its 07 lines follow it."},
      {"07", "medicine transfer: item", "One per medicine, after its 06 line."},
      {"08", "medicine loss", "A single line."},
      {"09", "ingredient purchase: invoice", "Opens a group; its 10 lines follow it."},
      {"10", "ingredient purchase: item", "One per ingredient, after its 09 line."},
      {"11", "ingredient sale to consumer: prescription", "Opens a group; its 12 lines follow it."},
      {"12", "ingredient sale to consumer: item", "One per ingredient, after its 11 line."},
      {"13", "ingredient transfer: invoice", "Opens a group; its 14 lines follow it."},
      {"14", "ingredient transfer: item", "One per ingredient, after its 13 line."},
      {"15", "ingredient loss", "A single line."},
      {"16", "compounded medicine: entry", "A single line."},
      {"17", "compounded medicine sale to consumer: prescription", "Opens a group; its 18 lines follow it."},
      {"18", "compounded medicine sale to consumer: item", "One per medicine, after its 17 line."},
      {"19", "compounded medicine transfer: invoice", "Opens a group; its 20 lines follow it."},
      {"20", "compounded medicine transfer: item", "One per medicine, after its 19 line."},
      {"21", "compounded medicine loss", "A single line."},
      {"31", "inventory header", "Opens an inventory file; the root is `mensagemSNGPCInventario`."},
      {"32", "inventory of medicines", "One line per stock position, after the 31 line."},
      {"33", "inventory of ingredients", "One line per stock position, after the 31 line."},
      {"41", "query", "Asks the service about a file sent earlier, by its digest, instead of sending one."},
  };
  return r;
}

const Registro& Descricao(std::string_view tipo) {
  for (const Registro& r : Registros())
    if (r.tipo == tipo) return r;
  throw std::runtime_error("record " + std::string(tipo) + " has no title in the document");
}

std::string Cheia(std::string_view tipo) {
  std::string l(kLargura, 'X');
  l.replace(0, tipo.size(), tipo);
  return l;
}

std::string_view NomeRegra(TRegra r) {
  switch (r) {
    case TRegra::Aparado:
      return "trimmed";
    case TRegra::Bruto:
      return "as is";
    case TRegra::Data:
      return "date";
  }
  return "?";
}

// One element the sample line filled, with where it stands in the message.
struct Elemento {
  TCampo campo;
  std::string dentro;  // the ancestors below the root, joined by '/'
};

bool operator==(const Elemento& a, const Elemento& b) {
  return a.campo.elemento == b.campo.elemento && a.campo.posicao == b.campo.posicao &&
         a.campo.tamanho == b.campo.tamanho && a.campo.regra == b.campo.regra && a.dentro == b.dentro;
}

bool operator<(const Elemento& a, const Elemento& b) {
  return std::tie(a.campo.posicao, a.campo.tamanho, a.campo.elemento, a.dentro) <
         std::tie(b.campo.posicao, b.campo.tamanho, b.campo.elemento, b.dentro);
}

struct Ouvinte : traducao::TObservador {
  std::vector<std::pair<long, TCampo>> campos;
  void ElementoDeCampo(long linha, const TCampo& c) override { campos.emplace_back(linha, c); }
};

// The leaf elements in document order, each with its ancestors below the root.
void Folhas(xmlNode* no, const std::string& dentro, std::vector<std::pair<std::string, std::string>>& saida) {
  for (xmlNode* filho = no->children; filho; filho = filho->next) {
    if (filho->type != XML_ELEMENT_NODE) continue;
    const std::string nome = reinterpret_cast<const char*>(filho->name);
    bool temFilhos = false;
    for (xmlNode* n = filho->children; n; n = n->next) temFilhos |= n->type == XML_ELEMENT_NODE;
    if (temFilhos)
      Folhas(filho, dentro.empty() ? nome : dentro + "/" + nome, saida);
    else if (dentro != "corpo")  // an empty container is no field
      saida.emplace_back(nome, dentro);
  }
}

// The elements that line `linha` of `linhas` fills, in the order written.
std::vector<Elemento> Traduz(const std::vector<std::string>& linhas, long linha) {
  std::string conteudo;
  for (const auto& l : linhas) conteudo.append(l).append("\r\n");
  conteudo.append("99\r\n");
  apoio::GravaArquivo("entrada.txt", conteudo);
  Ouvinte ouvinte;
  DadosTransmissao dados;
  {
    traducao::TMensagem mensagem("mensagem.tmp");
    traducao::Traduz("entrada.txt", mensagem, dados, &ouvinte);
    mensagem.Salva("mensagem.xml");
  }
  if (ouvinte.campos.empty()) return {};

  // Every leaf element is written from a field, so the observer's calls and
  // the leaves go in step.
  const std::string xml = apoio::LeArquivo("mensagem.xml");
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) throw std::runtime_error("the sample message does not parse");
  std::vector<std::pair<std::string, std::string>> folhas;
  Folhas(xmlDocGetRootElement(doc.get()), "", folhas);
  if (folhas.size() != ouvinte.campos.size())
    throw std::runtime_error("the message has " + std::to_string(folhas.size()) +
                             " leaf elements, the observer heard " + std::to_string(ouvinte.campos.size()));
  std::vector<Elemento> elementos;
  for (std::size_t i = 0; i < folhas.size(); ++i) {
    const auto& [linhaCampo, campo] = ouvinte.campos[i];
    if (folhas[i].first != campo.elemento)
      throw std::runtime_error("element " + folhas[i].first + " heard as " + std::string(campo.elemento));
    std::string dentro = folhas[i].second;
    if (dentro.starts_with("corpo/")) dentro.erase(0, 6);
    if (linhaCampo == linha) elementos.push_back({campo, dentro});
  }
  return elementos;
}

bool Contem(const std::vector<Elemento>& v, const Elemento& e) {
  return std::find(v.begin(), v.end(), e) != v.end();
}

std::string Codigo(std::string_view s) {
  std::string c = "`";
  return c.append(s).append("`");
}

std::string Lista(const std::vector<std::string>& itens) {
  std::string s;
  for (std::size_t i = 0; i < itens.size(); ++i) {
    if (i > 0) s += i + 1 == itens.size() ? " and " : ", ";
    s += itens[i];
  }
  return s;
}

std::string Posicao(const TCampo& c) {
  return "position " + std::to_string(c.posicao);
}

struct Linha {
  Elemento e;
  std::string nota;
};

// A record's rows: the elements of a full line, those that stand in for a
// blank field, and what blanking each field does to the others.
std::vector<Linha> Tabela(std::string_view tipo) {
  std::vector<std::string> linhas;
  for (std::string_view t : apoio::TiposAntes(tipo)) linhas.push_back(Cheia(t));
  linhas.push_back(Cheia(tipo));
  const long numero = static_cast<long>(linhas.size());

  const std::vector<Elemento> cheia = Traduz(linhas, numero);
  std::vector<Elemento> todos = cheia;
  std::vector<std::vector<std::string>> notas(cheia.size());
  std::vector<std::pair<Elemento, std::string>> extras;  // found only with a blank field
  for (std::size_t i = 0; i < cheia.size(); ++i) {
    const TCampo& c = cheia[i].campo;
    std::vector<std::string> variante = linhas;
    variante.back().replace(static_cast<std::size_t>(c.posicao - 1), static_cast<std::size_t>(c.tamanho),
                            static_cast<std::size_t>(c.tamanho), ' ');
    const std::vector<Elemento> branca = Traduz(variante, numero);
    std::vector<std::string> surgiram, sumiram;
    for (const Elemento& e : branca)
      if (!Contem(cheia, e)) {
        surgiram.push_back(Posicao(e.campo));
        extras.emplace_back(e, "read only when " + Posicao(c) + " is blank");
      }
    for (std::size_t j = 0; j < cheia.size(); ++j)
      if (j != i && !Contem(branca, cheia[j])) {
        sumiram.push_back(Codigo(cheia[j].campo.elemento));
        notas[j].push_back("left out when " + Posicao(c) + " is blank");
      }
    if (!surgiram.empty())
      notas[i].push_back("when blank, " + Lista(surgiram) + " is read instead");
    else if (!sumiram.empty())
      notas[i].push_back("when blank, left out together with " + Lista(sumiram));
    else if (!Contem(branca, cheia[i]))
      notas[i].push_back("left out when blank");
  }

  std::vector<Linha> tabela;
  for (std::size_t i = 0; i < cheia.size(); ++i) {
    std::string nota;
    for (const auto& n : notas[i]) nota += (nota.empty() ? "" : "; ") + n;
    tabela.push_back({cheia[i], nota});
  }
  for (const auto& extra : extras)
    if (std::none_of(tabela.begin(), tabela.end(), [&](const Linha& l) { return l.e == extra.first; }))
      tabela.push_back({extra.first, extra.second});
  std::stable_sort(tabela.begin(), tabela.end(), [](const Linha& a, const Linha& b) { return a.e < b.e; });
  return tabela;
}

void EscreveRegistro(std::ostringstream& md, const traducao::TRegistro& registro) {
  const Registro& r = Descricao(registro.tipo);
  const std::vector<Linha> tabela = Tabela(r.tipo);
  md << "## " << r.tipo << ": " << r.titulo << "\n\n" << r.descricao << "\n\n";
  if (!tabela.empty()) {
    md << "| Position | Length | Element | Within | Rule | Note |\n"
       << "|---:|---:|---|---|---|---|\n";
    for (const Linha& l : tabela)
      md << "| " << l.e.campo.posicao << " | " << l.e.campo.tamanho << " | " << Codigo(l.e.campo.elemento)
         << " | " << Codigo(l.e.dentro) << " | " << NomeRegra(l.e.campo.regra) << " | " << l.nota << " |\n";
    md << "\n";
  }
  std::vector<const TCampo*> servico;
  for (const traducao::TCampoDoRegistro& c : registro.campos)
    if (c.paraServico) servico.push_back(c.campo);
  if (!servico.empty()) {
    md << (tabela.empty() ? "Read for the service call:"
                          : "Read for the service call, not written to the message:")
       << "\n\n| Position | Length | Value | Rule |\n|---:|---:|---|---|\n";
    for (const TCampo* c : servico)
      md << "| " << c->posicao << " | " << c->tamanho << " | " << Codigo(c->elemento) << " | "
         << NomeRegra(c->regra) << " |\n";
    md << "\n";
  }
}

}  // namespace

std::vector<std::string_view> TiposDocumentados() {
  std::vector<std::string_view> tipos;
  for (const traducao::TRegistro& r : traducao::Catalogo()) tipos.push_back(r.tipo);
  return tipos;
}

std::vector<TCampo> CamposLidos(std::string_view tipo) {
  apoio::DiretorioTemporario dir;
  std::vector<TCampo> campos;
  for (const Linha& l : Tabela(tipo)) campos.push_back(l.e.campo);
  return campos;
}

std::string Documento() {
  apoio::DiretorioTemporario dir;
  std::ostringstream md;
  md << "# Record layouts\n\n"
        "<!-- Generated from the translation's layout tables by scripts/registros; do not edit. -->\n\n"
        "The input file holds one record per line, lines ending in CR LF (or LF), in\n"
        "Windows-1252. The record type is the line's first two characters. Positions\n"
        "are 1-based and count characters; a field past the end of a short line is\n"
        "empty, one cut by it holds what there is. Positions no table lists are not\n"
        "read. Values pass into the message as they stand, for the agency to\n"
        "validate; only a control character other than tab, which XML cannot carry,\n"
        "fails the run.\n\n"
        "Rules:\n\n"
        "- trimmed: leading and trailing characters of code 32 or below are removed;\n"
        "- date: eight characters `YYYYMMDD`, written as `YYYY-MM-DD`, untrimmed;\n"
        "- as is: the characters at those positions, untrimmed.\n\n"
        "Element is the name of the element the field fills; Within, its ancestors\n"
        "below the root (the header's under `cabecalho`, the rest under `corpo`).\n"
        "A group line and its item lines make one group element; the group's date\n"
        "is written after its items. Lines of any other type, and item lines outside\n"
        "their group, are skipped. The file must end with the record 99.\n\n";
  for (const traducao::TRegistro& r : traducao::Catalogo())
    if (r.familia != traducao::TFamilia::Fim) EscreveRegistro(md, r);
  md << "## 99: end of file\n\n"
        "Required; it holds no field, and nothing after it is read. A file that ends\n"
        "without it is never submitted.\n";
  return md.str();
}

}  // namespace registros
