// Any request body to the stand-in service: every answer it builds, result or
// fault, is a well-formed SOAP envelope.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "sandbox/Deposito.h"
#include "sandbox/Servico.h"
#include "sandbox/Soap.h"
#include "sandbox/Xml.h"

namespace {

// Aborts instead of throwing, so the fuzzer records a broken property as a crash and the
// property's name is printed first.
void Exige(bool condicao, const char* o) {
  if (!condicao) {
    std::fprintf(stderr, "property broken: %s\n", o);
    std::abort();
  }
}

// A text counts as well-formed when libxml2 parses it without network access and finds a root
// element. Errors and warnings are silenced, because only the outcome matters.
bool BemFormado(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = doc && xmlDocGetRootElement(doc);
  xmlFreeDoc(doc);
  return ok;
}

// One service serves the whole fuzzing process. It gets a fresh folder made once by mkdtemp, a
// store under its "dados", a single demo account, and 1 << 20 (1048576) as its last argument.
sandbox::TServico& Servico() {
  static const std::filesystem::path pasta = [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "tramaldo-fuzz-pedido-XXXXXX").string();
    Exige(::mkdtemp(modelo.data()) != nullptr, "temporary folder");
    return std::filesystem::path(modelo);
  }();
  static sandbox::TDeposito deposito(pasta / "dados");
  static sandbox::TServico servico({sandbox::ContaDemo()}, deposito, nullptr, std::size_t{1} << 20);
  return servico;
}

}  // namespace

// As the stand-in's main sets the library up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sandbox::IniciaXml();
  return 0;
}

// Every path ends in a string that must parse. A parsed request gets the service's text wrapped by
// RespostaSoap. A refused request becomes a fault with its own code. Any other std::exception
// becomes a "Server" fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string_view corpo(reinterpret_cast<const char*>(dados), tamanho);
  std::string resposta;
  try {
    const sandbox::TChamadaSoap chamada = sandbox::LeRequisicao(corpo);
    resposta = sandbox::RespostaSoap(chamada.operacao, Servico().Executa(chamada).texto);
  } catch (const sandbox::EPedidoRecusado& e) {
    resposta = sandbox::FaultSoap(e.Codigo(), e.what());
  } catch (const std::exception& e) {
    resposta = sandbox::FaultSoap("Server", std::string("Erro interno do tramaldo-sandbox: ") + e.what());
  }
  Exige(BemFormado(resposta), "well-formed answer");
  return 0;
}
