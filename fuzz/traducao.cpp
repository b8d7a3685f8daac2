// Any bytes as an input file: the translation ends in a well-formed message in
// the SNGPC namespace, or in a failure with a message; no temporary file stays.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace {

// Aborts instead of throwing, so a broken property shows up as a crash with its name printed.
void Exige(bool condicao, const char* o) {
  if (!condicao) {
    std::fprintf(stderr, "property broken: %s\n", o);
    std::abort();
  }
}

// Makes a unique folder once and sets it as the working directory. The relative names
// "entrada.txt", "mensagem.tmp" and "mensagem.xml" therefore all land in it, and every later input
// reuses it.
std::filesystem::path Pasta() {
  static const std::filesystem::path pasta = [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "tramaldo-fuzz-XXXXXX").string();
    Exige(::mkdtemp(modelo.data()) != nullptr, "temporary folder");
    std::filesystem::current_path(modelo);
    return std::filesystem::path(modelo);
  }();
  return pasta;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const auto pasta = Pasta();
  {
    // The input file is truncated and rewritten whole for each run.
    std::ofstream f("entrada.txt", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));
  }
  // Removes the message left by an earlier input, so the file count and the parse below reflect
  // this run only.
  std::filesystem::remove("mensagem.xml");
  bool traduziu = false;
  DadosTransmissao transmissao;
  try {
    traducao::TMensagem mensagem("mensagem.tmp");
    traducao::Traduz("entrada.txt", mensagem, transmissao);
    mensagem.Salva("mensagem.xml");
    traduziu = true;
  } catch (const std::runtime_error& e) {
    Exige(std::strlen(e.what()) > 0, "a failure says why");
  }
  // Checked after success and after failure alike. The count then demands exactly one file (the
  // input) after a failure, or two (the input and mensagem.xml) after success, so any other file
  // left behind breaks the property.
  Exige(!std::filesystem::exists("mensagem.tmp"), "no temporary message left");
  std::size_t arquivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pasta)) ++arquivos;
  Exige(arquivos == (traduziu ? 2u : 1u), "only the input and the message in the folder");
  if (!traduziu) return 0;

  std::ifstream f("mensagem.xml", std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // A message libxml2 cannot parse is accepted only for a query, and only when it holds no '<'
  // after its first character.
  if (!doc) {
    // Only a query may leave the document without a root: the declaration alone.
    Exige(transmissao.Consulta && xml.find('<', 1) == std::string::npos, "well-formed message");
    return 0;
  }
  const xmlNode* raiz = xmlDocGetRootElement(doc);
  // The root's namespace href must equal "urn:sngpc-schema" exactly; a root with no namespace
  // fails.
  Exige(
      raiz && raiz->ns && std::strcmp(reinterpret_cast<const char*>(raiz->ns->href), "urn:sngpc-schema") == 0,
      "root in the SNGPC namespace");
  xmlFreeDoc(doc);
  return 0;
}
