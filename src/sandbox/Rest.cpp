// Its own JSON reader and writer, not the platform's: the stand-in judges the client's JSON independently.
#include "sandbox/Rest.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <openssl/rand.h>
#endif

#include <cctype>
#include <cstdio>

#include "platform/Texto.h"
#include "sandbox/Cripto.h"

namespace sandbox {

namespace {

constexpr const char* kTipoTexto = "text/plain; charset=utf-8";

// A plain-text answer with the given status. texto is what the client sees; resumo is kept apart
// from it.
TRespostaRest Erro(int status, std::string texto, std::string resumo) {
  TRespostaRest r;
  r.status = status;
  r.tipo = kTipoTexto;
  r.corpo = std::move(texto);
  r.resumo = std::move(resumo);
  return r;
}

// Only body and summary are set, with the service's text becoming a JSON string. Status and
// content type keep TRespostaRest's defaults.
TRespostaRest Texto(const TResposta& resposta) {
  TRespostaRest r;
  r.corpo = StringJson(resposta.texto);
  r.resumo = resposta.resumo;
  return r;
}

// Drops parameters, then trims and lowers the media type: " Application/JSON; charset=utf-8" gives
// "application/json".
std::string TipoDeMidia(const std::string& tipo) {
  std::string t(plataforma::Aparado(std::string_view(tipo).substr(0, tipo.find(';'))));
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Any application type with the "+json" suffix counts too.
bool TipoJson(const std::string& tipo) {
  const std::string t = TipoDeMidia(tipo);
  return t == "application/json" || t == "text/json" ||
         (t.starts_with("application/") && t.ends_with("+json"));
}

bool TipoXml(const std::string& tipo) {
  const std::string t = TipoDeMidia(tipo);
  return t == "application/xml" || t == "text/xml";
}

// A reader of the little JSON the API takes: strings, null, one flat object.
class TLeitorJson {
 public:
  // i_ is the cursor into s_; every step skips white space before it looks.
  explicit TLeitorJson(std::string_view s) : s_(s) {}

  void Espacos() {
    while (i_ < s_.size() && plataforma::EhBranco(s_[i_])) ++i_;
  }
  bool Fim() {
    Espacos();
    return i_ == s_.size();
  }
  bool Pula(char c) {
    Espacos();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Nulo() {
    Espacos();
    if (s_.substr(i_, 4) != "null") return false;
    i_ += 4;
    return true;
  }

  // Raw bytes are copied as they come, and the whole result must be valid UTF-8. Control
  // characters below 0x20, unknown escapes, a lone low surrogate, a high surrogate not followed by
  // a low one, and a missing closing quote all give nothing.
  std::optional<std::string> String() {
    if (!Pula('"')) return std::nullopt;
    std::string t;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return plataforma::Utf8Valido(t) ? std::optional(t) : std::nullopt;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        t += c;
        continue;
      }
      if (i_ >= s_.size()) return std::nullopt;
      const char e = s_[i_++];
      // Parallel tables: the escape letter's position picks the character, so "n" at index 5 gives
      // '\n'.
      const char* simples = "\"\\/bfnrt";
      const char* valores = "\"\\/\b\f\n\r\t";
      if (const char* p = std::char_traits<char>::find(simples, 8, e)) {
        t += valores[p - simples];
        continue;
      }
      if (e != 'u') return std::nullopt;
      auto alto = Hex4();
      if (!alto || (*alto >= 0xDC00 && *alto <= 0xDFFF)) return std::nullopt;
      char32_t codigo = *alto;
      if (codigo >= 0xD800 && codigo <= 0xDBFF) {
        if (s_.substr(i_, 2) != "\\u") return std::nullopt;
        i_ += 2;
        const auto baixo = Hex4();
        if (!baixo || *baixo < 0xDC00 || *baixo > 0xDFFF) return std::nullopt;
        codigo = 0x10000 + ((codigo - 0xD800) << 10) + (*baixo - 0xDC00);
      }
      plataforma::AcrescentaUtf8(t, codigo);
    }
    return std::nullopt;
  }

 private:
  // Exactly four hex digits of either case, or nothing when fewer remain: "00e9" gives 0xE9.
  std::optional<char32_t> Hex4() {
    if (i_ + 4 > s_.size()) return std::nullopt;
    char32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      v = v * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(c))
                                             ? c - '0'
                                             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return v;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Takes 32 bytes from the system random source and writes them as 64 lower-case hex digits. A
// failing source throws instead of yielding a token.
std::string NovoToken() {
  unsigned char bytes[32];
#ifdef _WIN32
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    throw std::runtime_error("BCryptGenRandom falhou");
#else
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("RAND_bytes falhou");
#endif
  std::string t;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    t += hex;
  }
  return t;
}

// Any white space refuses the text, though DecodificaBase64 would skip it, so the JSON string must
// hold one unbroken Base64 run.
bool Base64Continuo(std::string_view s) {
  for (char c : s)
    if (plataforma::EhBranco(c)) return false;
  return true;
}

// Either the signature of a first entry, or that of the end record an empty archive starts with.
bool EhZip(const std::string& bytes) {
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06");
}

}  // namespace

// The whole body must be one JSON string, with only white space after it.
std::optional<std::string> LeStringJson(std::string_view json) {
  TLeitorJson l(json);
  auto s = l.String();
  if (!s || !l.Fim()) return std::nullopt;
  return s;
}

// Values may only be strings or null, and a null member is left out. A repeated name keeps its
// last value, and "{}" gives an empty map. A trailing comma, a number or a nested value gives
// nothing.
std::optional<std::map<std::string, std::string>> LeObjetoJson(std::string_view json) {
  TLeitorJson l(json);
  std::map<std::string, std::string> membros;
  if (!l.Pula('{')) return std::nullopt;
  if (!l.Pula('}')) {
    do {
      auto nome = l.String();
      if (!nome || !l.Pula(':')) return std::nullopt;
      if (l.Nulo()) continue;
      auto valor = l.String();
      if (!valor) return std::nullopt;
      membros[*nome] = std::move(*valor);
    } while (l.Pula(','));
    if (!l.Pula('}')) return std::nullopt;
  }
  if (!l.Fim()) return std::nullopt;
  return membros;
}

std::string StringJson(std::string_view texto) {
  std::string s = "\"";
  for (char c : texto) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      s += escape;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

TServicoRest::TServicoRest(const TOpcoes& opcoes, const TServico& servico)
    : opcoes_(opcoes), servico_(servico) {}

// Checks come in order: media type (415), JSON shape (400), both fields (400), then the account
// (401). Only then is a token made.
TRespostaRest TServicoRest::Token(const std::string& tipoConteudo, const std::string& corpo) {
  if (!TipoJson(tipoConteudo))
    return Erro(415, "O corpo deve ser application/json.",
                "token: Content-Type " + tipoConteudo.substr(0, 60));
  const auto objeto = LeObjetoJson(corpo);
  if (!objeto)
    return Erro(400, "O corpo deve ser um objeto JSON {\"username\", \"password\"}.", "token: JSON inválido");
  // Names as ASP.NET binds them: without regard to case.
  std::optional<std::string> usuario, senha;
  // The map iterates in byte order, so with both "Username" and "username" present, the lower-case
  // one comes later and wins.
  for (const auto& [nome, valor] : *objeto) {
    if (plataforma::IgualSemCaixa(nome, "username")) usuario = valor;
    if (plataforma::IgualSemCaixa(nome, "password")) senha = valor;
  }
  if (!usuario || !senha) return Erro(400, "Informe username e password.", "token: campo ausente");
  const TConta* conta = servico_.Autentica(*usuario, *senha);
  if (!conta) return Erro(401, "Usuário ou senha inválidos.", "token: login recusado");
  const std::string token = NovoToken();
  std::lock_guard trava(trava_);
  const auto agora = std::chrono::steady_clock::now();
  // emitidos_ counts every token issued. With --expired-tokens 2, the first two expire one second
  // before their issue and the third gets the full lifetime.
  const bool vencido = emitidos_++ < opcoes_.tokensVencidos;
  tokens_[token] = {conta, vencido ? agora - std::chrono::seconds(1)
                                   : agora + std::chrono::milliseconds(opcoes_.duracaoTokenMs)};
  TRespostaRest r;
  r.corpo = StringJson(token);
  r.resumo = std::string("token emitido") + (vencido ? " (já vencido)" : "");
  return r;
}

// The scheme before the first space is compared without regard to case, and the token is the rest
// after any further spaces. Every refusal is a 401 with desafio set.
const TConta* TServicoRest::Portador(const std::string& autorizacao, TRespostaRest& recusa) {
  const auto espaco = autorizacao.find(' ');
  if (espaco == std::string::npos || !plataforma::IgualSemCaixa(autorizacao.substr(0, espaco), "Bearer")) {
    recusa = Erro(401, "Falta o token (Authorization: Bearer).", "sem token");
    recusa.desafio = true;
    return nullptr;
  }
  const auto inicio = autorizacao.find_first_not_of(' ', espaco);
  const std::string token = inicio == std::string::npos ? std::string() : autorizacao.substr(inicio);
  std::lock_guard trava(trava_);
  const auto t = tokens_.find(token);
  if (t == tokens_.end()) {
    recusa = Erro(401, "Token inválido.", "token inválido");
  } else if (std::chrono::steady_clock::now() >= t->second.validoAte) {
    recusa = Erro(401, "Token expirado.", "token vencido");
  } else {
    return t->second.conta;
  }
  recusa.desafio = true;
  return nullptr;
}

// After the bearer check, the Content-Type must be one the configured form accepts. An XML body is
// the message itself. A JSON body is a Base64 string whose decoded bytes must be a ZIP or not, as
// the form demands.
TRespostaRest TServicoRest::Envia(const std::string& autorizacao, const std::string& tipoConteudo,
                                  const std::string& corpo) {
  TRespostaRest recusa;
  const TConta* conta = Portador(autorizacao, recusa);
  if (!conta) return recusa;
  const TFormaAceita forma = opcoes_.formaRest;
  const bool xml = TipoXml(tipoConteudo), json = TipoJson(tipoConteudo);
  const bool aceitaXml = forma == TFormaAceita::Xml || forma == TFormaAceita::Qualquer;
  // Every form but Xml takes JSON, including JsonBase64Zip, whose ZIP check comes later.
  const bool aceitaJson = forma != TFormaAceita::Xml;
  if (!(xml && aceitaXml) && !(json && aceitaJson))
    return Erro(415,
                std::string("Tipo de conteúdo não aceito: \"") + tipoConteudo.substr(0, 60) +
                    "\"; este serviço espera " +
                    (forma == TFormaAceita::Xml ? "application/xml" : "application/json") + ".",
                "envio: Content-Type " + tipoConteudo.substr(0, 60));
  std::string bytes;
  bool soMensagem = xml;
  if (xml) {
    bytes = corpo;
  } else {
    const auto texto = LeStringJson(corpo);
    std::optional<std::string> decodificado;
    if (texto && Base64Continuo(*texto)) decodificado = DecodificaBase64(*texto);
    if (!decodificado)
      return Erro(400, "O corpo deve ser uma string JSON com o Base64 do arquivo.",
                  "envio: corpo não é Base64 em JSON");
    bytes = std::move(*decodificado);
    const bool zip = EhZip(bytes);
    if (forma == TFormaAceita::JsonBase64Xml && zip)
      return Erro(400, "O conteúdo é um arquivo ZIP; este serviço espera o XML em Base64.",
                  "envio: ZIP recusado");
    if (forma == TFormaAceita::JsonBase64Zip && !zip)
      return Erro(400, "O conteúdo não é um arquivo ZIP; este serviço espera o envio.zip em Base64.",
                  "envio: esperado ZIP");
    // Under Qualquer a JSON body may be either, and the ZIP signature decides how the service
    // treats it.
    soMensagem = !zip;
  }
  try {
    return Texto(servico_.Recebe(*conta, bytes, nullptr, soMensagem));
  } catch (const EPedidoRecusado& e) {
    return Erro(400, e.what(), std::string("envio recusado: ") + e.what());
  }
}

TRespostaRest TServicoRest::Consulta(const std::string& autorizacao, const std::string& email,
                                     const std::string& cnpj, const std::string& hash) {
  TRespostaRest recusa;
  const TConta* conta = Portador(autorizacao, recusa);
  if (!conta) return recusa;
  // The email in the path is trimmed and compared without regard to case with the token's account.
  // cnpj and hash pass to the service unchanged.
  if (!plataforma::IgualSemCaixa(plataforma::Aparado(email), conta->email))
    return Erro(403, "O e-mail da consulta não é o do usuário do token.",
                "consulta: e-mail de outro usuário");
  return Texto(servico_.Consulta(*conta, cnpj, hash));
}

}  // namespace sandbox
