#include "submit/sngpc.h"

#include <initializer_list>
#include <map>

#include "platform/Http.h"
#include "submit/CorpoArquivo.h"
#include "submit/DescricaoSoap.h"
#include "submit/Falhas.h"
#include "submit/Opcoes.h"
#include "submit/PedidoSoap.h"
#include "submit/RespostaSoap.h"
#include "submit/Servico.h"

namespace {

using submissao::TParametroSoap;

class TClienteSNGPC final : public sngpcSoap {
 public:
  TClienteSNGPC(std::shared_ptr<plataforma::TClienteHttp> transporte, bool usaDescricao, std::string endereco,
                submissao::TRelatoChamada* relato)
      : transporte_(std::move(transporte)), relato_(relato) {
    (usaDescricao ? descricao_ : endereco_) = std::move(endereco);
  }

  std::string ValidarUsuario(const std::string& Email, const std::string& Senha) override {
    return Chama("ValidarUsuario", {{"Email", Email}, {"Senha", Senha}});
  }

  std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha, const std::string& Arq,
                                const std::string& HashIdentificacao) override {
    return Chama(
        "EnviaArquivoSNGPC",
        {{"Email", Email}, {"Senha", Senha}, {"Arq", Arq, true}, {"HashIdentificacao", HashIdentificacao}});
  }

  std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                const submissao::TArquivoEnviado& Arq,
                                const std::string& HashIdentificacao) override {
    static const std::string kSemValor;
    return Chama("EnviaArquivoSNGPC", {{"Email", Email},
                                       {"Senha", Senha},
                                       {"Arq", kSemValor, true, &Arq},
                                       {"HashIdentificacao", HashIdentificacao}});
  }

  std::string ConsultaDadosArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                        const std::string& CNPJ, const std::string& Hash) override {
    return Chama("ConsultaDadosArquivoSNGPC",
                 {{"Email", Email}, {"Senha", Senha}, {"CNPJ", CNPJ}, {"Hash", Hash}});
  }

 private:
  std::string Chama(const std::string& operacao, std::initializer_list<TParametroSoap> parametros) {
    // Read on first use and kept for the client's life; a failed read is tried
    // again by the next call.
    if (endereco_.empty() && !descricao_.empty()) {
      submissao::TDescricaoSoap lida = submissao::ObtemDescricaoSoap(*transporte_, descricao_);
      acoes_ = std::move(lida.acoes);
      endereco_ = std::move(lida.endereco);
    }
    const auto definida = acoes_.find(operacao);
    const std::string acao =
        definida != acoes_.end() ? definida->second : std::string(submissao::kNamespaceServico) + operacao;
    submissao::TRelatoChamada relato;
    relato.servico = "soap";
    relato.operacao = operacao;
    relato.chamada = operacao;
    relato.endereco = endereco_;
    relato.etapa = "envio";
    Relata(relato);
    submissao::TTextoPedido texto = submissao::PedidoSoap(operacao, parametros);
    submissao::TCorpoArquivo pedido(std::move(texto.antes), texto.arquivo,
                                    submissao::TCorpoArquivo::Forma::Base64Linhas, std::move(texto.depois));
    plataforma::TRespostaHttp resposta;
    try {
      resposta = transporte_->Posta(
          endereco_, {"SOAPAction: \"" + acao + "\"", "Content-Type: text/xml; charset=\"utf-8\""}, pedido);
    } catch (const plataforma::ETransporte& e) {
      relato.pedidoCompleto = e.PedidoCompleto();
      relato.etapa = submissao::EtapaDaFalha(e);
      Relata(relato);
      const std::string causa = submissao::DescreveTransporte(e, transporte_->Opcoes().limiteResposta,
                                                              transporte_->Opcoes().segundosPrazoTotal);
      throw std::runtime_error(causa + " - URL:" + endereco_ + " - SOAPAction:" + acao);
    }
    relato.statusHttp = resposta.status;
    relato.pedidoCompleto = true;
    relato.etapa = (resposta.status >= 300 && resposta.status != 500) ? "servico" : "resposta";
    Relata(relato);
    try {
      std::string resultado = submissao::LeRespostaSoap(resposta, endereco_);
      relato.etapa.clear();
      Relata(relato);
      return resultado;
    } catch (const submissao::EFalhaSoap&) {
      relato.etapa = "servico";
      Relata(relato);
      throw;
    }
  }

  void Relata(const submissao::TRelatoChamada& relato) {
    if (relato_) *relato_ = relato;
  }

  std::shared_ptr<plataforma::TClienteHttp> transporte_;
  std::string descricao_;  // the description's location, when bound through it
  std::string endereco_;   // the endpoint; with a description, empty until it has been read
  std::map<std::string, std::string> acoes_;
  submissao::TRelatoChamada* relato_;
};

// The front's SOAP backend: the package's archive goes as Arq, its digest as HashIdentificacao.
class TServicoSoap final : public submissao::TServicoSngpc {
 public:
  explicit TServicoSoap(sngpcSoapRef cliente) : cliente_(std::move(cliente)) {}

  std::string Envia(const std::string& Email, const std::string& Senha,
                    const submissao::TPacote& pacote) override {
    return cliente_->EnviaArquivoSNGPC(
        Email, Senha, submissao::TArquivoEnviado{pacote.caminho, pacote.tamanho}, pacote.hash);
  }

  std::string Consulta(const std::string& Email, const std::string& Senha, const std::string& CNPJ,
                       const std::string& Hash) override {
    return cliente_->ConsultaDadosArquivoSNGPC(Email, Senha, CNPJ, Hash);
  }

 private:
  sngpcSoapRef cliente_;
};

}  // namespace

sngpcSoapRef CriaClienteSNGPC(bool usaDescricao, const std::string& endereco,
                              std::shared_ptr<plataforma::TClienteHttp> transporte,
                              submissao::TRelatoChamada* relato) {
  std::string local = endereco;
  if (local.empty()) {
    submissao::TOpcoesEnvio padrao;
    padrao.servico = submissao::TServico::Soap;
    local = submissao::EnderecoDoServico(padrao, false) + (usaDescricao ? "?WSDL" : "");
  }
  if (!transporte) transporte = std::make_shared<plataforma::TClienteHttp>(submissao::OpcoesHttpPadrao());
  return std::make_shared<TClienteSNGPC>(std::move(transporte), usaDescricao, std::move(local), relato);
}

std::unique_ptr<submissao::TServicoSngpc> submissao::CriaServicoSoap(const std::string& endereco,
                                                                     const TOpcoesEnvio& opcoes,
                                                                     TRelatoChamada* relato) {
  return std::make_unique<TServicoSoap>(CriaClienteSNGPC(
      false, endereco, std::make_shared<plataforma::TClienteHttp>(opcoes.transporte), relato));
}
