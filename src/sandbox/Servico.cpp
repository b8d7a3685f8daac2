/*
 * Implements the SOAP operations on top of the account list, the store and the optional schema.
 * Executa dispatches by operation name, and each operation pulls its named parameters and
 * authenticates. The real work sits in Recebe and Consulta, which the REST service also calls.
 * Recebe hashes the bytes, opens the ZIP unless the message came alone, parses and checks the
 * message, files a record in the store and phrases the answer. Consulta finds a stored record and
 * renders it with RetornoXml. A missing parameter or unreadable input becomes EPedidoRecusado,
 * while a wrong login or a refused file is an ordinary answer text.
 */
#include "sandbox/Servico.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/Relogio.h"
#include "platform/Resumo.h"
#include "platform/Texto.h"
#include "sandbox/Cripto.h"
#include "sandbox/Zip.h"

namespace sandbox {

namespace {

// Returned as a normal answer text, not a fault, by all three operations when Autentica finds no
// account.
constexpr const char* kLoginRecusado = "Usuário ou senha inválidos.";
// ct_Retorno's descricaoValidacao is a fixed-length text.
constexpr std::size_t kTamanhoDescricao = 200;
// Values echoed from a request are cut to this many bytes in answers and logs.
constexpr std::size_t kEcoMaximo = 64;

// Cuts by bytes, not characters: a 70-byte value keeps its first 64 bytes plus "...".
std::string Eco(const std::string& s) {
  return s.size() <= kEcoMaximo ? s : s.substr(0, kEcoMaximo) + "...";
}

// The result refers into chamada.parametros, so it is valid only while chamada lives; a missing
// name throws a Client fault naming both the parameter and the operation.
const std::string& Parametro(const TChamadaSoap& chamada, const char* nome) {
  const auto p = chamada.parametros.find(nome);
  if (p == chamada.parametros.end())
    throw EPedidoRecusado(
        "Client", "Parâmetro ausente: " + std::string(nome) + " (operação " + chamada.operacao + ").");
  return p->second;
}

// "DD/MM/YYYY às HH:MM:SS" from Agora's form.
std::string DataHoraLegivel(const std::string& instante) {
  // Shorter text comes back unchanged; otherwise the year is taken from 0–3, the month from 5–6,
  // the day from 8–9 and the time from 11–18.
  if (instante.size() < 19) return instante;
  return instante.substr(8, 2) + "/" + instante.substr(5, 2) + "/" + instante.substr(0, 4) + " às " +
         instante.substr(11, 8);
}

bool DataValida(const std::string& d) {
  // Only the YYYY-MM-DD shape and the ranges are checked, so day 31 passes in any month; the digit
  // loop runs first so that stoi never sees a non-digit.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
  const int mes = std::stoi(d.substr(5, 2));
  const int dia = std::stoi(d.substr(8, 2));
  return mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31;
}

// Exactly `tamanho` characters (not bytes): cut at a character boundary, padded with blanks.
std::string TamanhoFixo(const std::string& texto, std::size_t tamanho) {
  std::string s;
  std::size_t caracteres = 0;
  // Each pass copies one UTF-8 sequence; when SequenciaUtf8 reports 0 the byte still counts as one
  // character, so i always advances.
  for (std::size_t i = 0; i < texto.size() && caracteres < tamanho; ++caracteres) {
    char32_t codigo;
    const std::size_t n = std::max<std::size_t>(1, plataforma::SequenciaUtf8(texto, i, codigo));
    s.append(texto, i, n);
    i += n;
  }
  // caracteres never exceeds tamanho, so this cannot wrap: a 150-character text padded to 200 gets
  // 50 blanks, and a 250-character text is cut after its 200th character.
  s.append(tamanho - caracteres, ' ');
  return s;
}

// The hash goes through Eco because in the mismatch case it is the client's own value.
std::string Recusa(const std::string& instante, const std::string& hash, const std::string& motivo) {
  return "Arquivo não aceito em " + DataHoraLegivel(instante) + ". Hash: " + Eco(hash) +
         ". Motivo: " + motivo + ".";
}

std::string ResumoSchema(const std::vector<std::string>& erros) {
  std::string s = "o arquivo XML não é aderente ao schema SNGPC: ";
  // At most three errors are shown: with 5 errors the text lists three joined by "; " and ends "
  // (e mais 2 erro(s))".
  const std::size_t mostrados = std::min<std::size_t>(erros.size(), 3);
  for (std::size_t i = 0; i < mostrados; ++i) s += (i ? "; " : "") + erros[i];
  if (erros.size() > mostrados) s += " (e mais " + std::to_string(erros.size() - mostrados) + " erro(s))";
  return s;
}

}  // namespace

// Only the accounts are moved in; the store and the schema are held by reference and pointer and
// must outlive the service.
TServico::TServico(std::vector<TConta> contas, TDeposito& deposito, const TSchema* schema,
                   std::size_t limiteMensagem)
    : contas_(std::move(contas)), deposito_(deposito), schema_(schema), limiteMensagem_(limiteMensagem) {}

const TConta* TServico::Autentica(const std::string& email, const std::string& senha) const {
  // The email is trimmed and compared without case, while the password must match exactly and
  // untrimmed; the first matching account in list order wins.
  const std::string procurado(plataforma::Aparado(email));
  for (const auto& c : contas_)
    if (plataforma::IgualSemCaixa(c.email, procurado) && IguaisSecreto(c.senha, senha)) return &c;
  return nullptr;
}

TResposta TServico::Executa(const TChamadaSoap& chamada) const {
  if (chamada.operacao == "ValidarUsuario") return ValidarUsuario(chamada);
  if (chamada.operacao == "EnviaArquivoSNGPC") return EnviaArquivoSNGPC(chamada);
  if (chamada.operacao == "ConsultaDadosArquivoSNGPC") return ConsultaDadosArquivoSNGPC(chamada);
  throw EPedidoRecusado("Client", "Operação desconhecida: " + Eco(chamada.operacao) + ".");
}

TResposta TServico::ValidarUsuario(const TChamadaSoap& chamada) const {
  const auto& email = Parametro(chamada, "Email");
  const auto& senha = Parametro(chamada, "Senha");
  if (Autentica(email, senha) == nullptr) return {kLoginRecusado, "login recusado"};
  return {"Usuário validado com sucesso.", "usuário validado"};
}

TResposta TServico::EnviaArquivoSNGPC(const TChamadaSoap& chamada) const {
  const auto& email = Parametro(chamada, "Email");
  const auto& senha = Parametro(chamada, "Senha");
  const auto& arq = Parametro(chamada, "Arq");
  const auto& hashInformado = Parametro(chamada, "HashIdentificacao");
  // Like the agency's service, the request is read whole before the method looks at the login.
  const auto bytes = DecodificaBase64(arq);
  // So an Arq that is not Base64 gets a Client fault even when the login would have been refused.
  if (!bytes) throw EPedidoRecusado("Client", "O parâmetro Arq não é Base64 válido.");

  const TConta* conta = Autentica(email, senha);
  if (conta == nullptr) return {kLoginRecusado, "login recusado"};
  // soMensagem is false here: a SOAP upload must always be a ZIP archive.
  return Recebe(*conta, *bytes, &hashInformado, false);
}

TResposta TServico::Recebe(const TConta& conta, const std::string& bytes, const std::string* hashInformado,
                           bool soMensagem) const {
  // Taken once, so the answer text, any refusal and the stored record all carry the same instant.
  const std::string instante = plataforma::DataHoraIsoAgora();
  const std::string hash = plataforma::Md5Hex(bytes);
  // A mismatch is refused before the ZIP is opened, and nothing is stored for it.
  if (hashInformado && !plataforma::IgualSemCaixa(*hashInformado, hash))
    return {Recusa(instante, *hashInformado,
                   "o HashIdentificacao informado não confere com o MD5 do arquivo enviado (" + hash + ")"),
            "recusado: hash não confere"};

  std::unique_ptr<TZipMemoria> zip;
  // An archive that cannot be opened at all is a fault and is not stored, whereas problems inside
  // a readable archive are stored as a refused record.
  if (!soMensagem) {
    try {
      zip = std::make_unique<TZipMemoria>(bytes);
    } catch (const EZipInvalido& e) {
      throw EPedidoRecusado("Client", "O parâmetro Arq não é um arquivo ZIP que se possa abrir (" +
                                          std::string(e.what()) + ").");
    }
  }

  TRegistro r;
  r.hash = hash;
  r.email = conta.email;
  r.recebidoEm = instante;
  std::string xml;
  std::string motivo;
  // A bare message is given the name list {"envio.xml"}, so the single check below serves both
  // ways of arrival.
  const auto nomes = zip ? zip->Nomes() : std::vector<std::string>{"envio.xml"};
  if (nomes.size() != 1 || nomes[0] != "envio.xml") {
    std::string lista;
    for (const auto& n : nomes) lista += (lista.empty() ? "" : ", ") + Eco(n);
    motivo = "o arquivo compactado deve conter exatamente um arquivo, envio.xml; contém " +
             (nomes.empty() ? std::string("nenhum") : std::to_string(nomes.size()) + ": " + lista);
  } else {
    try {
      // The size check after this also covers a bare message, whose bytes reach this point
      // unlimited.
      xml = zip ? zip->Le(0, limiteMensagem_) : bytes;
      if (xml.size() > limiteMensagem_)
        throw EMensagemInvalida("a mensagem passa do limite de " + std::to_string(limiteMensagem_) +
                                " bytes");
      const TMensagem m = LeMensagem(xml, schema_);
      r.cnpj = m.cnpjEmissor;
      r.dataInicio = m.dataInicio;
      r.dataFim = m.dataFim;
      // Schema errors win over the CNPJ check, and an account without a CNPJ may send for any
      // emitter.
      if (!m.errosSchema.empty()) {
        motivo = ResumoSchema(m.errosSchema);
        r.mensagens = m.errosSchema;
      } else if (!conta.cnpj.empty() && m.cnpjEmissor != conta.cnpj) {
        motivo = "o CNPJ emissor do arquivo (" + Eco(m.cnpjEmissor) +
                 ") não é o CNPJ autorizado para o usuário (" + conta.cnpj + ")";
      }
    } catch (const EZipInvalido& e) {
      motivo = "não foi possível descompactar envio.xml: " + std::string(e.what());
    } catch (const EMensagemInvalida& e) {
      motivo = e.what();
    }
  }
  // validado holds only when no reason was recorded; this makes every refused record carry at
  // least one message.
  r.validado = motivo.empty();
  if (!r.validado && r.mensagens.empty()) r.mensagens.push_back(motivo);

  // A message that came by itself is stored as the message only.
  if (const auto anterior = deposito_.Guarda(r, zip ? std::string_view(bytes) : std::string_view(), xml))
    return {
        Recusa(instante, hash, "este arquivo já foi recebido em " + DataHoraLegivel(anterior->recebidoEm)),
        "recusado: já recebido " + hash};
  // Reached only when Guarda returned no earlier record under this hash, so a resent bad file
  // reports that it was already received, not its own fault.
  if (!r.validado) return {Recusa(instante, hash, motivo), "recusado " + hash + ": " + motivo};
  return {"Arquivo recebido com sucesso em " + DataHoraLegivel(instante) + ". Hash: " + hash + ".",
          "recebido " + hash};
}

TResposta TServico::ConsultaDadosArquivoSNGPC(const TChamadaSoap& chamada) const {
  const auto& email = Parametro(chamada, "Email");
  const auto& senha = Parametro(chamada, "Senha");
  // The login is checked before CNPJ and Hash are looked up, so a bad login with missing
  // parameters gets the refusal text, not a fault.
  const TConta* conta = Autentica(email, senha);
  if (conta == nullptr) return {kLoginRecusado, "login recusado"};
  return Consulta(*conta, Parametro(chamada, "CNPJ"), Parametro(chamada, "Hash"));
}

TResposta TServico::Consulta(const TConta& conta, const std::string& cnpjInformado,
                             const std::string& hashInformado) const {
  const std::string cnpj(plataforma::Aparado(cnpjInformado));
  const std::string hash(plataforma::Aparado(hashInformado));
  // An account with a CNPJ may only ask about that CNPJ; one without may ask about any.
  if (!conta.cnpj.empty() && cnpj != conta.cnpj)
    return {"O usuário não está autorizado a consultar arquivos do CNPJ " + Eco(cnpj) + ".",
            "consulta recusada: CNPJ"};
  const auto r = deposito_.Busca(hash);
  // A message that could not be read has no CNPJ; its sender may still ask about it.
  const bool pertence =
      r && (r->cnpj.empty() ? plataforma::IgualSemCaixa(r->email, conta.email) : r->cnpj == cnpj);
  // A record of another CNPJ or sender gets the same answer as a hash that was never stored.
  if (!pertence)
    return {"Nenhum arquivo foi encontrado com o Hash " + Eco(hash) + " para o CNPJ " + Eco(cnpj) + ".",
            "consulta: não encontrado"};
  return {RetornoXml(*r), std::string("consulta ") + r->hash + ": validado " + (r->validado ? "S" : "N")};
}

std::string RetornoXml(const TRegistro& r) {
  // The first 10 characters of recebidoEm are the arrival day used for every date not taken from
  // the message.
  const std::string dia = r.recebidoEm.substr(0, 10);
  // Every date of ct_Retorno is required; a message without a readable period gets the day it arrived.
  const std::string inicio = DataValida(r.dataInicio) ? r.dataInicio : dia;
  const std::string fim = DataValida(r.dataFim) ? r.dataFim : dia;
  std::string s = "<retorno xmlns=\"urn:sngpc-schema\">";
  s += "<hash>" + EscapaXml(r.hash) + "</hash>";
  s += "<dataInicioRetorno>" + EscapaXml(inicio) + "</dataInicioRetorno>";
  s += "<dataFimRetorno>" + EscapaXml(fim) + "</dataFimRetorno>";
  // Validation happens on arrival, so both dates are the same day.
  s += "<dataTransmissao>" + dia + "</dataTransmissao>";
  s += "<dataValidacao>" + dia + "</dataValidacao>";
  // Each message becomes one element padded or cut to 200 characters before escaping, so the
  // escaped text may be longer in bytes; a validated record normally has no messages.
  for (const auto& m : r.mensagens)
    s += "<descricaoValidacao>" + EscapaXml(TamanhoFixo(TextoXmlValido(m), kTamanhoDescricao)) +
         "</descricaoValidacao>";
  s += std::string("<validado>") + (r.validado ? "S" : "N") + "</validado>";
  s += "</retorno>";
  return s;
}

}  // namespace sandbox
