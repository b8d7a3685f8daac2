#include "submit/Pacote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/Falhas.h"
#include "platform/Processo.h"
#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"
#include "support/Referencia.h"
#include "translate/Traducao.h"

namespace {

using apoio::Linha;

class Pacote : public ::testing::Test {
 protected:
  // Translates `entrada` and packages it as a run does, then publishes it.
  // `antesDoFim` sees the package while the run's own files still exist.
  submissao::TPacote Empacota(const std::string& entrada, const std::string& segundoArgumento = "",
                              const std::function<void(const submissao::TPacote&)>& antesDoFim = {}) {
    apoio::GravaArquivo("entrada.txt", entrada);
    submissao::TEmpacotador empacotador(segundoArgumento);
    traducao::TMensagem mensagem(empacotador);
    DadosTransmissao dados;
    traducao::Traduz("entrada.txt", mensagem, dados);
    const submissao::TPacote pacote = empacotador.Conclui(mensagem.DataReferencia());
    empacotador.Publica();
    if (antesDoFim) antesDoFim(pacote);
    return pacote;
  }

  static std::string Movimento(std::string_view cnpj) {
    return apoio::Arquivo({Linha("01").Em(3, cnpj).Ate(60), "99"});
  }

  apoio::DiretorioTemporario dir_;
};

// The single entry of a ZIP archive.
std::pair<std::string, std::string> EntradaUnica(const std::string& caminho) {
  const auto entradas = apoio::LeZip(apoio::LeArquivo(caminho));
  if (!entradas) return {"(inválido)", ""};
  EXPECT_EQ(entradas->size(), 1u);
  if (entradas->empty()) return {"(vazio)", ""};
  return {entradas->front().nome, entradas->front().conteudo};
}

std::uint64_t TamanhoCompactado(const std::string& caminho) {
  const auto entradas = apoio::LeZip(apoio::LeArquivo(caminho));
  return entradas && !entradas->empty() ? entradas->front().compactado : 0;
}

// A digest from code the program does not use: a check independent of its own MD5.
std::string Md5Sum(const std::string& caminho) {
  return apoio::Md5Referencia(apoio::LeArquivo(caminho));
}

TEST_F(Pacote, FilesAndDigest) {
  std::filesystem::create_directory("saida");
  std::string enviado, mensagemEnviada;
  const auto pacote =
      Empacota(Movimento("11222333000181"), "saida/RET.TXT", [&](const submissao::TPacote& p) {
        enviado = apoio::LeArquivo(p.caminho);
        mensagemEnviada = apoio::LeArquivo(p.mensagem);
      });
  const std::string xml = apoio::LeArquivo("envio.xml");
  EXPECT_NE(xml.find("<cnpjEmissor>11222333000181</cnpjEmissor>"), std::string::npos);
  EXPECT_EQ(apoio::LeArquivo("saida/RET.TXT.XML"), xml);
  EXPECT_TRUE(apoio::ArquivosCom(".tmp").empty());
  EXPECT_EQ(std::filesystem::directory_iterator("saida")->path().filename(), "RET.TXT.XML") << "no temporary";

  // The package names the run's own files, gone with it; "envio.*" are their copies.
  EXPECT_NE(pacote.caminho, "envio.zip");
  EXPECT_FALSE(std::filesystem::exists(pacote.caminho));
  EXPECT_FALSE(std::filesystem::exists(pacote.mensagem));
  EXPECT_EQ(enviado, apoio::LeArquivo("envio.zip"));
  EXPECT_EQ(mensagemEnviada, xml);
  EXPECT_EQ(pacote.tamanho, std::filesystem::file_size("envio.zip"));
  EXPECT_EQ(EntradaUnica("envio.zip"), std::make_pair(std::string("envio.xml"), xml));
  EXPECT_EQ(pacote.hash.size(), 32u);
  EXPECT_EQ(pacote.hash.find_first_not_of("0123456789ABCDEF"), std::string::npos) << pacote.hash;
  EXPECT_EQ(pacote.hash, Md5Sum("envio.zip"));
  EXPECT_EQ(submissao::CalculaHashArquivo("envio.zip"), pacote.hash);
}

// Many blocks through the compressor, ingredients copied in at the end.
TEST_F(Pacote, ALargeMessageIsTheSameInTheFileAndTheZip) {
  const auto pacote = Empacota(apoio::MovimentoRepetido(30000));
  const std::string xml = apoio::LeArquivo("envio.xml");
  ASSERT_GT(xml.size(), 4u << 20);
  EXPECT_NE(xml.find("</medicamentos><insumos><entradaInsumos>"), std::string::npos);
  EXPECT_EQ(EntradaUnica("envio.zip").second, xml);
  EXPECT_EQ(pacote.hash, Md5Sum("envio.zip"));
  EXPECT_EQ(TamanhoCompactado("envio.zip"), apoio::DeflateNivel6(xml)) << "Deflate at the normal level";
  EXPECT_EQ(apoio::Executa("/usr/bin/unzip", {"-tq", "envio.zip"}).status, 0);
}

// The archive's entry carries the message's own day: the period's end, or the
// inventory's date, at 00:00; the format's first day when there is none.
TEST_F(Pacote, TheEntryIsDatedByTheMessage) {
  const auto movimento = [](std::string fim) {
    return apoio::Arquivo({apoio::Cabecalho("01", {.inicio = "20240301", .fim = fim}), "99"});
  };
  constexpr int kPrimeiroDia = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  const struct {
    const char* nome;
    std::string entrada;
    int data;
  } casos[] = {
      {"movement: end of the period", movimento("20240331"), (44 << 9) | (3 << 5) | 31},
      {"inventory", apoio::Arquivo({apoio::Cabecalho("31", {.inicio = "20240229"}), "99"}),
       (44 << 9) | (2 << 5) | 29},
      {"query file", apoio::Arquivo({apoio::Consulta(std::string(32, 'A')), "99"}), kPrimeiroDia},
      {"no such day", movimento("20230229"), kPrimeiroDia},
      {"blank", movimento("        "), kPrimeiroDia},
      {"not digits", movimento("2024033X"), kPrimeiroDia},
      {"before 1980", movimento("19791231"), kPrimeiroDia},
      {"after 2107", movimento("21080101"), kPrimeiroDia},
      {"last day of 2107", movimento("21071231"), (127 << 9) | (12 << 5) | 31},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto pacote = Empacota(c.entrada);
    const auto z = apoio::LeZipDeUmaEntrada(apoio::LeArquivo("envio.zip"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->local.data, c.data);
    EXPECT_EQ(z->local.hora, 0) << "00:00";
    EXPECT_EQ(z->central.data, c.data);
    EXPECT_EQ(z->central.hora, 0);
    EXPECT_EQ(pacote.hash, Md5Sum("envio.zip"));
  }
}

// A resend of the same message carries the digest the agency already holds,
// whatever the clock or the time zone.
TEST_F(Pacote, TheSameMessageMakesTheSameArchiveAndDigest) {
  std::string anterior;
  std::string hashAnterior;
  for (const char* zona : {"UTC0", "<+05>-5"}) {
    apoio::ZonaTemporaria z(zona);
    const auto pacote = Empacota(apoio::MovimentoRepetido(3000));
    const std::string zip = apoio::LeArquivo("envio.zip");
    EXPECT_EQ(pacote.hash, Md5Sum("envio.zip"));
    EXPECT_EQ(pacote.tamanho, zip.size());
    if (!anterior.empty()) {
      EXPECT_TRUE(zip == anterior) << zona;
      EXPECT_EQ(pacote.hash, hashAnterior);
    }
    anterior = zip;
    hashAnterior = pacote.hash;
  }
}

TEST_F(Pacote, WithoutASecondArgumentThereIsNoCopy) {
  Empacota(Movimento("11222333000181"));
  EXPECT_TRUE(std::filesystem::exists("envio.xml"));
  EXPECT_FALSE(std::filesystem::exists(".XML"));
}

TEST_F(Pacote, ReplacesThePreviousFiles) {
  apoio::GravaArquivo("envio.xml", "antigo");
  apoio::GravaArquivo("envio.zip", std::string(100000, 'z'));
  Empacota(Movimento("99888777000166"));
  EXPECT_EQ(EntradaUnica("envio.zip").second, apoio::LeArquivo("envio.xml"));
  EXPECT_NE(apoio::LeArquivo("envio.xml").find("99888777000166"), std::string::npos);
}

TEST_F(Pacote, AFailedTranslationLeavesThePreviousFilesAndNoTemporaries) {
  apoio::GravaArquivo("envio.xml", "antigo");
  apoio::GravaArquivo("envio.zip", "zip antigo");
  std::filesystem::create_directory("saida");
  apoio::GravaArquivo("saida/RET.TXT.XML", "copia antiga");
  // Far enough for the compressor to have written, then no end record.
  std::string entrada = apoio::MovimentoRepetido(20000);
  entrada.resize(entrada.size() - 4);
  EXPECT_THROW(Empacota(entrada, "saida/RET.TXT"), std::runtime_error);
  EXPECT_EQ(apoio::LeArquivo("envio.xml"), "antigo");
  EXPECT_EQ(apoio::LeArquivo("envio.zip"), "zip antigo");
  EXPECT_EQ(apoio::LeArquivo("saida/RET.TXT.XML"), "copia antiga");
  EXPECT_TRUE(apoio::ArquivosCom(".tmp").empty());
}

TEST_F(Pacote, APreviousFileThatCannotBeReplacedFailsTheRun) {
  // A directory of that name cannot be replaced by a file.
  std::filesystem::create_directories("envio.zip/dentro");
  apoio::GravaArquivo("envio.xml", "antigo");
  try {
    Empacota(Movimento("11222333000181"));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(aplicacao::DescreveFalha(e).rfind("Não foi possível gravar o arquivo \"envio.zip\".", 0), 0u)
        << e.what();
  }
  EXPECT_TRUE(std::filesystem::exists("envio.zip/dentro"));
  EXPECT_EQ(apoio::LeArquivo("envio.xml"), "antigo") << "nothing replaced";
  EXPECT_TRUE(apoio::ArquivosCom(".tmp").empty());
}

// Only names of the run's own pattern, left by a process that is gone, are removed.
TEST_F(Pacote, CleansOnlyTemporariesOfRunsThatNoLongerExist) {
  const std::string morto = "999999999";  // above any process identifier the system hands out
  const std::string vivo = std::to_string(plataforma::IdentificadorProcesso());
  std::filesystem::create_directory("saida");
  const struct {
    std::string nome;
    bool removido;
  } casos[] = {
      {"envio.xml.tmp-" + morto + "-0123abcd", true},
      {"envio.zip.tmp-" + morto + "-89abcdef", true},
      {"saida/RET.TXT.XML.tmp-" + morto + "-0123abcd", true},
      {"envio.xml.tmp", false},  // an input file may well be called so
      {"envio.xml.tmp-" + vivo + "-0123abcd", false},
      {"envio.xml.tmp-" + morto + "-4567CDEF", false},  // case-insensitive systems: not the row above
      {"envio.xml.tmp-" + morto + "-0123abcd.txt", false},
      {"envio.xml.tmp-" + morto + "-0123abc", false},
      {"envio.xml.tmp--0123abcd", false},
      {"outro.xml.tmp-" + morto + "-0123abcd", false},
      {"RET.TXT.XML.tmp-" + morto + "-0123abcd", false},  // not where the copy goes
  };
  for (const auto& c : casos) apoio::GravaArquivo(c.nome, "x");
  submissao::LimpaTemporariosAntigos("saida/RET.TXT");
  for (const auto& c : casos) EXPECT_NE(std::filesystem::exists(c.nome), c.removido) << c.nome;
}

// A name of the pattern, left by a process that is gone, on something that is
// not a regular file: a folder and a link are the user's, never the run's.
TEST_F(Pacote, CleanUpRemovesOnlyRegularFiles) {
  namespace fs = std::filesystem;
  const std::string morto = "999999999";
  const std::string pasta = "envio.xml.tmp-" + morto + "-0123abcd";
  fs::create_directory(pasta);
  apoio::GravaArquivo("alvo.xml", "do usuário");
#ifndef _WIN32
  // Creating links needs a privilege on Windows.
  const std::string ligacao = "envio.zip.tmp-" + morto + "-89abcdef";
  fs::create_symlink("alvo.xml", ligacao);
#endif
  submissao::LimpaTemporariosAntigos("");
  EXPECT_TRUE(fs::is_directory(pasta));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(ligacao));
#endif
  EXPECT_EQ(apoio::LeArquivo("alvo.xml"), "do usuário");
}

}  // namespace
