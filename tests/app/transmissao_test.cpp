// Whole runs of the program against a local stand-in of the service: from the
// input file to the result file.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Apoio.h"
#include "support/Referencia.h"
#include "support/ServidorSoap.h"

namespace {

using apoio::Linha;

constexpr const char* kCnpj = "11222333000181";
constexpr const char* kEmail = "farmácia@exemplo.com.br";
constexpr const char* kSenha = "senha çé";

std::string Cabecalho(std::optional<std::string> ambiente) {
  Linha l("01");
  l.Em(3, kCnpj)
      .Em(17, "12345678909")
      .Em(28, "20240101")
      .Em(36, "20240131")
      .Em(44, apoio::Cp1252(kEmail))
      .Em(144, apoio::Cp1252(kSenha));
  if (ambiente) l.Em(254, *ambiente);
  return l;
}

std::string Consulta(std::string_view ambiente) {
  return Linha("41")
      .Em(3, "99888777000166")
      .Em(17, "consulta@exemplo.com.br")
      .Em(117, "outra")
      .Em(167, "0123456789ABCDEF0123456789ABCDEF")
      .Em(259, ambiente);
}

// The operation's parameters by name, as the service reads them.
std::map<std::string, std::string> Parametros(const std::string& corpo) {
  std::map<std::string, std::string> valores;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), nullptr, nullptr, XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) return valores;
  xmlNode* n = xmlDocGetRootElement(doc.get());                              // Envelope
  for (int nivel = 0; nivel < 2 && n; ++nivel) n = xmlFirstElementChild(n);  // Body, operation
  for (xmlNode* p = n ? xmlFirstElementChild(n) : nullptr; p; p = xmlNextElementSibling(p)) {
    xmlChar* texto = xmlNodeGetContent(p);
    valores[reinterpret_cast<const char*>(p->name)] = reinterpret_cast<const char*>(texto);
    xmlFree(texto);
  }
  return valores;
}

std::string DecodificaBase64(std::string texto) {
  std::erase(texto, '\r');
  std::erase(texto, '\n');
  return apoio::DecodificaBase64(texto).value_or("");
}

std::string Md5(const std::string& dados) {
  return apoio::Md5Referencia(dados);
}

// The answer line's text: everything after the time stamp's ": ", line breaks
// inside the answer included.
std::string TextoDaResposta(const std::string& retorno) {
  const auto linhas = apoio::LinhasRetorno(retorno);
  EXPECT_EQ(linhas.size(), 3u) << retorno;
  if (linhas.size() != 3) return {};
  EXPECT_NE(linhas[0].find(": Transmiss\xE3o Iniciada..."), std::string::npos);
  EXPECT_NE(linhas[2].find(": Transmiss\xE3o Finalizada"), std::string::npos);
  const auto p = linhas[1].find(": ");
  return p == std::string::npos ? "" : linhas[1].substr(p + 2);
}

class TransmissaoPonta : public ::testing::Test {
 protected:
  TransmissaoPonta() { Responde("Arquivo recebido"); }

  void Responde(const std::string& resultado) {
    servidor_.Responde([resultado](const apoio::PedidoRecebido& p) {
      const std::string operacao = p.soapAction.find("Consulta") != std::string::npos
                                       ? "ConsultaDadosArquivoSNGPC"
                                       : "EnviaArquivoSNGPC";
      return apoio::RespostaPreparada{200, "text/xml; charset=utf-8",
                                      apoio::RespostaOperacao(operacao, resultado)};
    });
  }

  // Runs the program on `entrada` and returns the result file.
  std::string Roda(const std::string& entrada, const std::string& homologacao = "") {
    apoio::GravaArquivo("ENTRADA.TXT", entrada);
    const auto r = apoio::Executa(
        TRAMALDO_BIN, {"ENTRADA.TXT", "RETORNO.TXT"},
        {"TRAMALDO_URL_HOMOLOGACAO=" + (homologacao.empty() ? servidor_.Url("/h/sngpc.asmx") : homologacao),
         "TRAMALDO_URL_PRODUCAO=" + servidor_.Url("/p/sngpc.asmx")});
    EXPECT_EQ(r.status, 0) << r.erros;
    return apoio::LeArquivo("RETORNO.TXT");
  }

  apoio::DiretorioTemporario dir_;
  apoio::ServidorSoap servidor_;
};

TEST_F(TransmissaoPonta, AmbienteEscolheOEnderecoEOPacoteVai) {
  struct Caso {
    std::optional<std::string> ambiente;
    std::string caminho;
  };
  const Caso casos[] = {
      {"1", "/h/sngpc.asmx"}, {"2", "/p/sngpc.asmx"},          {" ", "/h/sngpc.asmx"},
      {"9", "/h/sngpc.asmx"}, {std::nullopt, "/h/sngpc.asmx"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("Ambiente " + c.ambiente.value_or("(absent)"));
    const auto antes = servidor_.Pedidos().size();
    const std::string retorno = Roda(apoio::Arquivo({Cabecalho(c.ambiente), "99"}));
    EXPECT_EQ(TextoDaResposta(retorno), "Arquivo recebido");

    const auto pedidos = servidor_.Pedidos();
    ASSERT_EQ(pedidos.size(), antes + 1);
    const apoio::PedidoRecebido& p = pedidos.back();
    EXPECT_EQ(p.caminho, c.caminho);
    EXPECT_EQ(p.soapAction, "\"http://tempuri.org/EnviaArquivoSNGPC\"");
    const auto parametros = Parametros(p.corpo);
    EXPECT_EQ(parametros.at("Email"), kEmail);
    EXPECT_EQ(parametros.at("Senha"), kSenha);
    const std::string zip = apoio::LeArquivo("envio.zip");
    EXPECT_EQ(DecodificaBase64(parametros.at("Arq")), zip);
    EXPECT_EQ(parametros.at("HashIdentificacao"), Md5(zip));
  }
}

TEST_F(TransmissaoPonta, RespostaChegaSemMudancaAoArquivo) {
  const std::string respostas[] = {
      "Arquivo recebido com sucesso.",
      "Validação concluída.\nSituação: ação pendente — revisar\n\nFim",
      "",
  };
  for (const std::string& resposta : respostas) {
    SCOPED_TRACE(resposta);
    Responde(resposta);
    const std::string retorno = Roda(apoio::Arquivo({Cabecalho("1"), "99"}));
    EXPECT_EQ(TextoDaResposta(retorno), apoio::Cp1252(resposta));
  }
}

TEST_F(TransmissaoPonta, ConsultaEnviaSoAConsulta) {
  const std::string retorno = Roda(apoio::Arquivo({Cabecalho("2"), Consulta("2"), "99"}));
  EXPECT_EQ(TextoDaResposta(retorno), "Arquivo recebido");
  const auto pedidos = servidor_.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/p/sngpc.asmx");
  EXPECT_EQ(pedidos[0].soapAction, "\"http://tempuri.org/ConsultaDadosArquivoSNGPC\"");
  EXPECT_EQ(Parametros(pedidos[0].corpo), (std::map<std::string, std::string>{
                                              {"Email", "consulta@exemplo.com.br"},
                                              {"Senha", "outra"},
                                              {"CNPJ", "99888777000166"},
                                              {"Hash", "0123456789ABCDEF0123456789ABCDEF"},
                                          }));
  EXPECT_TRUE(std::filesystem::exists("envio.zip")) << "built all the same";
}

TEST_F(TransmissaoPonta, FalhasViramALinhaDeErro) {
  servidor_.Responde({500, "text/xml",
                      apoio::EnvelopeSoap("<soap:Fault><faultcode>soap:Server</faultcode>"
                                          "<faultstring>Usuário não autorizado</faultstring></soap:Fault>")});
  EXPECT_EQ(TextoDaResposta(Roda(apoio::Arquivo({Cabecalho("1"), "99"}))),
            apoio::Cp1252("Ocorreu um erro na Comunicação. Mensagem Erro: Usuário não autorizado"));

  const std::string fechado = "http://127.0.0.1:1/h/sngpc.asmx";
  const std::string texto = TextoDaResposta(Roda(apoio::Arquivo({Cabecalho("1"), "99"}), fechado));
  EXPECT_EQ(texto.rfind(apoio::Cp1252("Ocorreu um erro na Comunicação. Mensagem Erro: "), 0), 0u) << texto;
  const std::string fim = " - URL:" + fechado + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC";
  ASSERT_GT(texto.size(), fim.size());
  EXPECT_EQ(texto.substr(texto.size() - fim.size()), fim);
}

}  // namespace
