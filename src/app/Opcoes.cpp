/*
 * Holds the table of settings: each entry has a name, default, kind, allowed choices, help line
 * and setter. The same table drives reading and --help. LeOpcoes asks plataforma::LeConfiguracao
 * for the table's names, and InterpretaOpcoes checks each non-empty value by its kind and applies
 * the good ones to TOpcoes. Only the first problem is worded for the result file, and an ini file
 * failure takes its place ahead of any value problem. TextoVisivel escapes a value before it is
 * shown, so a control byte cannot break a line of that file.
 */
#include "app/Opcoes.h"

#include <algorithm>
#include <exception>

#include "platform/Texto.h"

namespace aplicacao {
namespace {

using plataforma::EArquivoIni;

constexpr const char* kNadaEnviado = " Nada foi enviado.";
constexpr std::size_t kTrechoMaximo = 80;

// Receives only values that passed SegundosValidos, which are at most five digits, so std::stol
// neither throws nor overflows here.
long Segundos(const std::string& valor) {
  return std::stol(valor);
}

// Comparison ignores case, so "REST" and "rest" are the same choice.
bool Escolhido(const std::string& valor, std::string_view escolha) {
  return plataforma::IgualSemCaixa(valor, escolha);
}

// Table order is the order in which values are checked, so the first bad value reported is the
// earliest in this list; it is also the order of --help. `padrao` only appears in help: an unset
// setting keeps the TOpcoes member's initializer, and no setter runs for it.
const std::vector<TDefinicaoOpcao> kTabela = {
    {"TRAMALDO_URL_HOMOLOGACAO",
     submissao::kEnderecoHomologacao,
     TTipoOpcao::Endereco,
     {},
     "endereço do serviço SOAP de homologação (ambiente diferente de 2)",
     [](TOpcoes& o, const std::string& v) { o.envio.urlHomologacao = v; }},
    {"TRAMALDO_URL_PRODUCAO",
     submissao::kEnderecoProducao,
     TTipoOpcao::Endereco,
     {},
     "endereço do serviço SOAP de produção (ambiente 2)",
     [](TOpcoes& o, const std::string& v) { o.envio.urlProducao = v; }},
    {"TRAMALDO_SERVICO",
     "soap",
     TTipoOpcao::Escolha,
     {"soap", "rest"},
     "soap: o web service SOAP; rest: a API REST da ANVISA",
     [](TOpcoes& o, const std::string& v) {
       // Any value other than "rest" (case ignored) selects SOAP, but only values already checked
       // against the two choices reach this point.
       o.envio.servico = Escolhido(v, "rest") ? submissao::TServico::Rest : submissao::TServico::Soap;
     }},
    {"TRAMALDO_URL_REST",
     submissao::kEnderecoRest,
     TTipoOpcao::Endereco,
     {},
     "endereço base da API REST de produção (ambiente 2)",
     [](TOpcoes& o, const std::string& v) { o.envio.urlRest = v; }},
    {"TRAMALDO_URL_REST_HOMOLOGACAO",
     "",
     TTipoOpcao::Endereco,
     {},
     "endereço base da API REST de homologação; sem ele, um envio REST fora da produção falha",
     [](TOpcoes& o, const std::string& v) { o.envio.urlRestHomologacao = v; }},
    {"TRAMALDO_REST_CORPO",
     "json-base64-xml",
     TTipoOpcao::Escolha,
     {"json-base64-xml", "json-base64-zip", "xml"},
     "corpo do envio REST: JSON com o envio.xml em Base64, o mesmo do envio.zip, ou o XML",
     [](TOpcoes& o, const std::string& v) {
       // Tested in order: "json-base64-zip", then "xml". Anything else, which after checking can
       // only be "json-base64-xml", selects the default form.
       o.envio.corpoRest = Escolhido(v, "json-base64-zip") ? submissao::TFormaCorpoRest::JsonBase64Zip
                           : Escolhido(v, "xml")           ? submissao::TFormaCorpoRest::Xml
                                                           : submissao::TFormaCorpoRest::JsonBase64Xml;
     }},
    {"TRAMALDO_TIMEOUT_CONEXAO",
     "60",
     TTipoOpcao::Segundos,
     {},
     "segundos para estabelecer a conexão",
     [](TOpcoes& o, const std::string& v) { o.envio.transporte.segundosConexao = Segundos(v); }},
    {"TRAMALDO_TIMEOUT_INATIVIDADE",
     "300",
     TTipoOpcao::Segundos,
     {},
     "segundos sem nenhum byte trafegar antes de abandonar a chamada",
     [](TOpcoes& o, const std::string& v) { o.envio.transporte.segundosInatividade = Segundos(v); }},
    {"TRAMALDO_PRAZO_TOTAL",
     "1800",
     TTipoOpcao::Segundos,
     {},
     "segundos para todas as chamadas ao serviço de uma execução, envio e resposta",
     [](TOpcoes& o, const std::string& v) { o.envio.transporte.segundosPrazoTotal = Segundos(v); }},
    {"TRAMALDO_ESPERA_TRAVA",
     "600",
     TTipoOpcao::Segundos,
     {},
     "segundos de espera por outra execução com o mesmo arquivo de retorno ou na mesma pasta",
     [](TOpcoes& o, const std::string& v) { o.esperaTrava = Segundos(v); }},
    {"TRAMALDO_STATUS",
     "0",
     TTipoOpcao::Escolha,
     {"1", "0"},
     "1 grava o arquivo de status (RETORNO.json); 0 não grava",
     [](TOpcoes& o, const std::string& v) { o.status = v == "1"; }},
    {"TRAMALDO_MENSAGEM_ARQUIVO",
     "",
     TTipoOpcao::Caminho,
     {},
     "arquivo que recebe as mensagens ao usuário em vez da caixa de mensagem",
     [](TOpcoes& o, const std::string& v) { o.mensagemArquivo = v; }},
    {"TRAMALDO_XSD", "", TTipoOpcao::Caminho, {}, "schema XSD da ANVISA para o tramaldo-verifica", nullptr},
};

// A control character (C0, DEL or C1) or a byte that starts no UTF-8 sequence.
bool Visivel(std::string_view texto) {
  // Decodes one UTF-8 sequence at a time. A length of 0 means the byte starts no sequence and is
  // rejected. Code points below 0x20 and from 0x7F to 0x9F are rejected too, so even a tab makes a
  // value fail, although TextoVisivel can show it as "\t".
  for (std::size_t i = 0; i < texto.size();) {
    char32_t c = 0;
    const std::size_t n = plataforma::SequenciaUtf8(texto, i, c);
    if (n == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    i += n;
  }
  return true;
}

// An environment value names its source only. An ini value names its line, for example
// "tramaldo.ini linha 12".
std::string Origem(const plataforma::TValorConfigurado& v) {
  return v.origem == plataforma::TOrigemConfiguracao::Ambiente
             ? "variável de ambiente"
             : "tramaldo.ini linha " + std::to_string(v.linha);
}

// Joins the choices for a sentence that begins "que não é". {"soap", "rest"} gives "soap nem
// rest", three choices give "json-base64-xml, json-base64-zip nem xml", and a single choice stands
// alone.
std::string Ou(const std::vector<std::string_view>& escolhas) {
  std::string s;
  for (std::size_t i = 0; i < escolhas.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == escolhas.size() ? " nem " : ", ") + std::string(escolhas[i]);
  return s;
}

// The length is limited to five digits before std::stol, so the conversion cannot overflow.
// "00060" passes as 60, while "0", "86401" and "-5" fail.
bool SegundosValidos(const std::string& v) {
  if (v.empty() || v.size() > 5 ||
      !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long n = std::stol(v);
  return n >= kSegundosMinimo && n <= kSegundosMaximo;
}

// The authority of an http or https URL: user information refused; a host, and
// a port when one is given.
enum class TEndereco { Valido, Invalido, ComUsuario };
TEndereco ExaminaEndereco(std::string_view v) {
  const auto separador = v.find("://");
  if (separador == std::string_view::npos) return TEndereco::Invalido;
  const std::string_view esquema = v.substr(0, separador);
  if (!Escolhido(std::string(esquema), "http") && !Escolhido(std::string(esquema), "https"))
    return TEndereco::Invalido;
  std::string_view autoridade = v.substr(separador + 3);
  // The authority ends at the first '/', '?' or '#', so an '@' in the path or query does not count
  // as user information.
  autoridade = autoridade.substr(0, autoridade.find_first_of("/?#"));
  // Checked before spaces and the port, so an address carrying user information is always reported
  // as such, even when it is malformed in other ways.
  if (autoridade.find('@') != std::string_view::npos) return TEndereco::ComUsuario;
  // Spaces and tabs are searched for in the whole address, not only in the authority.
  if (v.find_first_of(" \t") != std::string_view::npos) return TEndereco::Invalido;
  std::string_view hospedeiro = autoridade, porta;
  // A colon after the last ']' starts a port, so "[::1]" is all host while "[::1]:8080" has port
  // 8080. "host:" with nothing after the colon, "host:0" and "host:70000" are all invalid.
  const auto fechaColchete = autoridade.rfind(']');
  const auto doisPontos = autoridade.rfind(':');
  if (doisPontos != std::string_view::npos &&
      (fechaColchete == std::string_view::npos || doisPontos > fechaColchete)) {
    hospedeiro = autoridade.substr(0, doisPontos);
    porta = autoridade.substr(doisPontos + 1);
    if (porta.empty() || porta.size() > 5 ||
        !std::all_of(porta.begin(), porta.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return TEndereco::Invalido;
    const long n = std::stol(std::string(porta));
    if (n < 1 || n > 65535) return TEndereco::Invalido;
  }
  return hospedeiro.empty() ? TEndereco::Invalido : TEndereco::Valido;
}

// The value's problem, worded after "A configuração NOME (origem) "; empty when fine.
std::string ProblemaDoValor(const TDefinicaoOpcao& d, const std::string& v) {
  // Built for every value, but returned only on paths where echoing the value is allowed.
  const std::string mostrado = "tem o valor \"" + TextoVisivel(v) + "\"";
  // The user information may be a password: never shown.
  if (d.tipo == TTipoOpcao::Endereco && ExaminaEndereco(v) == TEndereco::ComUsuario)
    return "traz usuário ou senha no endereço (usuário:senha@), o que não é aceito";
  // This check applies to every kind, paths included, and comes before the kind-specific checks.
  if (!Visivel(v)) return mostrado + ", com caracteres de controle ou bytes que não são texto";
  switch (d.tipo) {
    case TTipoOpcao::Endereco:
      switch (ExaminaEndereco(v)) {
        case TEndereco::Valido:
          return {};
        case TEndereco::ComUsuario:
        case TEndereco::Invalido:
          return mostrado + ", que não é um endereço http:// ou https:// com servidor e sem espaços";
      }
      return {};
    case TTipoOpcao::Segundos:
      return SegundosValidos(v)
                 ? std::string()
                 : mostrado + ", que não é um número inteiro de segundos de " +
                       std::to_string(kSegundosMinimo) + " a " + std::to_string(kSegundosMaximo);
    case TTipoOpcao::Escolha:
      // Any listed choice passes with its case ignored; the setter then tells the choices apart
      // the same way.
      for (const std::string_view e : d.escolhas)
        if (Escolhido(v, e)) return {};
      return mostrado + ", que não é " + Ou(d.escolhas);
    case TTipoOpcao::Caminho:
      return {};
  }
  return {};
}

// Appended piece by piece: GCC 12 at -O3 takes "literal" + a temporary for an
// overlapping copy and warns.
std::string EntreAspas(std::string_view texto) {
  std::string r = "\"";
  r += TextoVisivel(texto);
  r += '"';
  return r;
}

// Each reason gets its own sentence. The file's path and the offending excerpt are escaped by
// EntreAspas before they are quoted.
std::string DescreveIni(const EArquivoIni& e) {
  const std::string arquivo = "O arquivo de configuração " + EntreAspas(e.Caminho());
  std::string trecho = e.Trecho();
  if (trecho.size() > kTrechoMaximo) {
    std::size_t corte = kTrechoMaximo;
    while (corte > 0 && (static_cast<unsigned char>(trecho[corte]) & 0xC0) == 0x80) --corte;
    trecho = trecho.substr(0, corte) + "...";
  }
  const std::string naLinha = arquivo + " tem na linha " + std::to_string(e.Linha());
  const std::string mostrado = EntreAspas(trecho);
  switch (e.Qual()) {
    case EArquivoIni::Motivo::Leitura:
      return arquivo + " existe mas não pôde ser lido: " + e.TextoSistema() + " (código " +
             std::to_string(e.Codigo()) + ")." + kNadaEnviado;
    case EArquivoIni::Motivo::Codificacao:
      return arquivo + " não está em UTF-8, Windows-1252 nem UTF-16 com marca de ordem de bytes (BOM)." +
             kNadaEnviado;
    case EArquivoIni::Motivo::LinhaInvalida:
      return naLinha + " um texto que não é comentário, [seção] nem NOME=valor: " + mostrado + "." +
             kNadaEnviado;
    case EArquivoIni::Motivo::SecaoAberta:
      return naLinha + " uma seção sem o \"]\" final: " + mostrado + "." + kNadaEnviado;
    case EArquivoIni::Motivo::NomeDesconhecido:
      return naLinha + " a configuração desconhecida " + mostrado + " (veja tramaldo --help)." + kNadaEnviado;
  }
  // Reached only for a reason outside the listed ones.
  return arquivo + "." + kNadaEnviado;
}

// The table's names, in table order, are the names LeConfiguracao is asked to read.
std::vector<std::string_view> Nomes() {
  std::vector<std::string_view> nomes;
  for (const TDefinicaoOpcao& d : kTabela) nomes.push_back(d.nome);
  return nomes;
}

}  // namespace

const std::vector<TDefinicaoOpcao>& TabelaOpcoes() {
  return kTabela;
}

std::string TextoVisivel(std::string_view texto) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < texto.size();) {
    char32_t c = 0;
    const std::size_t n = plataforma::SequenciaUtf8(texto, i, c);
    // A byte that starts no valid sequence is written as \xHH and skipped alone, so decoding
    // resumes at the next byte. A lone 0xE9 becomes "\xE9".
    if (n == 0) {
      const auto b = static_cast<unsigned char>(texto[i]);
      s += std::string("\\x") + kHex[b >> 4] + kHex[b & 0x0F];
      ++i;
      continue;
    }
    if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\t') {
      s += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      s += std::string("\\x") + kHex[c >> 4] + kHex[c & 0x0F];
    } else if (c >= 0x80 && c <= 0x9F) {
      s += std::string("\\u00") + kHex[c >> 4] + kHex[c & 0x0F];
    } else {
      // Every other character is copied as its original bytes.
      s.append(texto.substr(i, n));
    }
    i += n;
  }
  return s;
}

TLeituraOpcoes InterpretaOpcoes(const plataforma::TConfiguracaoLida& lida) {
  TLeituraOpcoes leitura;
  // The ini failure is recorded first, but the loop still applies valid values. A later bad value
  // is then not reported, because only the first problem is kept.
  if (lida.falha) leitura.falha = DescreveIni(*lida.falha);
  for (const TDefinicaoOpcao& d : kTabela) {
    const auto v = lida.valores.find(d.nome);
    // An empty value is an unset one.
    if (v == lida.valores.end() || v->second.valor.empty()) continue;
    // Every present, non-empty value is checked, even one whose entry has no setter.
    const std::string problema = ProblemaDoValor(d, v->second.valor);
    if (problema.empty()) {
      if (d.aplica) d.aplica(leitura.opcoes, v->second.valor);
    } else if (!leitura.falha) {
      leitura.falha = "A configuração " + std::string(d.nome) + " (" + Origem(v->second) + ") " + problema +
                      "." + kNadaEnviado;
    }
  }
  return leitura;
}

TLeituraOpcoes LeOpcoes(const std::string& caminhoIni) {
  try {
    // Any exception from reading the sources becomes the failure sentence instead of leaving this
    // function.
    return InterpretaOpcoes(plataforma::LeConfiguracao(Nomes(), true, caminhoIni));
  } catch (const std::exception& e) {
    TLeituraOpcoes leitura;
    leitura.falha = std::string("As configurações não puderam ser lidas: ") + e.what() + "." + kNadaEnviado;
    return leitura;
  }
}

// Settings are listed in table order. The default line appears only when `padrao` is non-empty, so
// TRAMALDO_URL_REST_HOMOLOGACAO shows none.
std::string AjudaOpcoes() {
  std::string s =
      "Configurações (variável de ambiente não vazia, senão tramaldo.ini na pasta do\n"
      "executável; um valor inválido faz a execução falhar sem enviar nada):\n";
  for (const TDefinicaoOpcao& d : kTabela) {
    s += "  " + std::string(d.nome) + "\n      " + std::string(d.descricao) + "\n";
    if (!d.padrao.empty()) s += "      padrão: " + std::string(d.padrao) + "\n";
  }
  return s;
}

}  // namespace aplicacao
