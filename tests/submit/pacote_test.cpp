#include <gtest/gtest.h>
#include <zip.h>

#include <regex>

#include "platform/Resumo.h"
#include "submit/Pacote.h"
#include "support/Apoio.h"
#include "translate/Traducao.h"

namespace {

class Pacote : public ::testing::Test {
 protected:
  // Translates a small movement file and packages it.
  submissao::TPacote Empacota(const std::string& segundoArgumento, std::string_view cnpj = "11222333000181") {
    apoio::GravaArquivo("entrada.txt", apoio::Arquivo({apoio::Linha("01").Em(3, cnpj).Ate(60), "99"}));
    traducao::TMensagem mensagem("envio.xml.tmp");
    DadosTransmissao dados;
    traducao::Traduz("entrada.txt", mensagem, dados);
    return submissao::EmpacotaMensagem(mensagem, segundoArgumento);
  }

  apoio::DiretorioTemporario dir_;
};

// The single entry of a ZIP archive held in memory.
std::pair<std::string, std::string> EntradaUnica(const std::string& bytes) {
  zip_error_t erro;
  zip_source_t* fonte = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &erro);
  zip_t* z = zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro);
  if (!z) return {"(inválido)", ""};
  EXPECT_EQ(zip_get_num_entries(z, 0), 1);
  zip_stat_t st;
  zip_stat_index(z, 0, 0, &st);
  std::string conteudo(st.size, '\0');
  zip_file_t* f = zip_fopen_index(z, 0, 0);
  zip_fread(f, conteudo.data(), st.size);
  zip_fclose(f);
  std::string nome = st.name;
  zip_discard(z);
  return {nome, conteudo};
}

TEST_F(Pacote, ArquivosEResumo) {
  std::filesystem::create_directory("saida");
  const auto pacote = Empacota("saida/RET.TXT");
  const std::string xml = apoio::LeArquivo("envio.xml");
  EXPECT_NE(xml.find("<cnpjEmissor>11222333000181</cnpjEmissor>"), std::string::npos);
  EXPECT_EQ(apoio::LeArquivo("saida/RET.TXT.XML"), xml);
  EXPECT_FALSE(std::filesystem::exists("envio.xml.tmp"));

  EXPECT_EQ(pacote.bytes, apoio::LeArquivo("envio.zip"));
  EXPECT_EQ(EntradaUnica(pacote.bytes), std::make_pair(std::string("envio.xml"), xml));
  EXPECT_TRUE(std::regex_match(pacote.hash, std::regex("[0-9A-F]{32}"))) << pacote.hash;
  EXPECT_EQ(pacote.hash, plataforma::Md5Hex(pacote.bytes));
  EXPECT_EQ(submissao::CalculaHashArquivo("envio.zip"), pacote.hash);
}

TEST_F(Pacote, SemSegundoArgumentoNaoHaCopia) {
  Empacota("");
  EXPECT_TRUE(std::filesystem::exists("envio.xml"));
  EXPECT_FALSE(std::filesystem::exists(".XML"));
}

TEST_F(Pacote, SubstituiOsArquivosAnteriores) {
  apoio::GravaArquivo("envio.xml", "antigo");
  apoio::GravaArquivo("envio.zip", std::string(100000, 'z'));
  const auto pacote = Empacota("", "99888777000166");
  EXPECT_EQ(EntradaUnica(pacote.bytes).second, apoio::LeArquivo("envio.xml"));
  EXPECT_NE(apoio::LeArquivo("envio.xml").find("99888777000166"), std::string::npos);
}

TEST_F(Pacote, ArquivoAnteriorQueNaoSeApagaFalhaAExecucao) {
  // A directory of that name cannot be deleted like a file.
  std::filesystem::create_directories("envio.zip/dentro");
  try {
    Empacota("");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(
                  "Não foi possível apagar o arquivo \"envio.zip\" da transmissão anterior.", 0),
              0u)
        << e.what();
  }
  EXPECT_TRUE(std::filesystem::exists("envio.zip/dentro"));
}

}  // namespace
