#include "submit/Pacote.h"

#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/Arquivos.h"
#include "platform/Processo.h"
#include "platform/Resumo.h"
#include "platform/ZipContinuo.h"

namespace submissao {
namespace {

constexpr const char* kArquivoXml = "envio.xml";
constexpr const char* kArquivoZip = "envio.zip";
// Bases of the run's other temporary names (see NomeTemporario).
constexpr const char* kPublicacaoXml = "envio.xml.publica";
constexpr const char* kPublicacaoZip = "envio.zip.publica";
constexpr const char* kXmlAnterior = "envio.xml.anterior";
constexpr int kNivelCompressao = 6;  // Deflate's normal level, as `zip -6`
constexpr std::string_view kMarca = ".tmp-";
constexpr std::size_t kDigitosUnicos = 8;
// Windows takes either; elsewhere a backslash inside a name only makes the clean-up look in no folder.
constexpr const char* kSeparadores = "/\\";

// Hexadecimal digits drawn once per run, so that two runs of one process
// identifier (one after the other, or in two systems sharing a folder) never
// meet on a name.
const std::string& SufixoDaExecucao() {
  static const std::string sufixo = [] {
    std::random_device fonte;
    std::uniform_int_distribution<unsigned> digito(0, 15);
    std::string s;
    for (std::size_t i = 0; i < kDigitosUnicos; ++i) s += "0123456789abcdef"[digito(fonte)];
    return s;
  }();
  return sufixo;
}

// "<final>.tmp-<process>-<8 hexadecimal digits>": unique to the run, and a
// pattern no file of the user's is likely to follow by chance.
std::string NomeTemporario(const std::string& final) {
  return final + std::string(kMarca) + std::to_string(plataforma::IdentificadorProcesso()) + "-" +
         SufixoDaExecucao();
}

// The process that named a temporary after `final`; 0 when `nome` is no such name.
long DonoDoTemporario(std::string_view nome, std::string_view final) {
  if (!nome.starts_with(final)) return 0;
  nome.remove_prefix(final.size());
  if (!nome.starts_with(kMarca)) return 0;
  nome.remove_prefix(kMarca.size());
  const auto hifen = nome.find('-');
  if (hifen == std::string_view::npos || hifen == 0 || hifen > 9) return 0;
  long processo = 0;
  for (const char c : nome.substr(0, hifen)) {
    if (c < '0' || c > '9') return 0;
    processo = processo * 10 + (c - '0');
  }
  const std::string_view sufixo = nome.substr(hifen + 1);
  if (sufixo.size() != kDigitosUnicos) return 0;
  for (const char c : sufixo)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  return processo;
}

// `diretorio` is empty for the working folder, or ends with its separator.
void LimpaDiretorio(const std::string& diretorio, const std::vector<std::string>& finais) {
  for (const plataforma::TEntradaDiretorio& entrada :
       plataforma::EntradasDoDiretorio(diretorio.empty() ? "." : diretorio)) {
    // Only the run's own kind of file: a folder or a link of that name is the user's.
    if (entrada.tipo != plataforma::TTipoEntrada::Arquivo) continue;
    for (const std::string& final : finais) {
      const long dono = DonoDoTemporario(entrada.nome, final);
      // A run still going (another one, before the folder is locked) keeps its files.
      if (dono != 0 && dono != plataforma::IdentificadorProcesso() && !plataforma::ProcessoAtivo(dono))
        plataforma::ApagaArquivo(diretorio + entrada.nome);
    }
  }
}

std::string CopiaDaMensagem(const std::string& segundoArgumento) {
  return segundoArgumento.empty() ? std::string() : segundoArgumento + ".XML";
}

}  // namespace

std::string CalculaHashArquivo(const std::string& caminho) {
  return plataforma::Md5HexArquivo(caminho);
}

void LimpaTemporariosAntigos(const std::string& segundoArgumento) {
  LimpaDiretorio({}, {kArquivoXml, kArquivoZip, kPublicacaoXml, kPublicacaoZip, kXmlAnterior});
  const std::string copia = CopiaDaMensagem(segundoArgumento);
  if (!copia.empty()) {
    // Split by hand: a narrow std::filesystem::path would misread UTF-8 names on Windows.
    const auto fimPasta = copia.find_last_of(kSeparadores) + 1;  // 0 when there is no folder
    LimpaDiretorio(copia.substr(0, fimPasta), {copia.substr(fimPasta)});
  }
}

struct TEmpacotador::Interno {
  std::string copia;  // segundoArgumento + ".XML", or empty
  // The run's own message and archive, built during the translation and sent.
  std::string xmlTemporario = NomeTemporario(kArquivoXml);
  std::string zipTemporario = NomeTemporario(kArquivoZip);
  std::string copiaTemporaria;
  // Their copies that Publica moves into place, and where the previous message waits meanwhile.
  std::string xmlPublicado = NomeTemporario(kPublicacaoXml);
  std::string zipPublicado = NomeTemporario(kPublicacaoZip);
  std::string xmlAnterior = NomeTemporario(kXmlAnterior);
  std::optional<plataforma::TArquivoSaida> xml;
  std::optional<plataforma::TZipContinuo> zip;

  void Remove() {
    zip.reset();
    xml.reset();
    for (const std::string* nome :
         {&xmlTemporario, &zipTemporario, &copiaTemporaria, &xmlPublicado, &zipPublicado})
      if (!nome->empty()) plataforma::ApagaArquivo(*nome);
  }
};

TEmpacotador::TEmpacotador(const std::string& segundoArgumento) : interno_(std::make_unique<Interno>()) {
  Interno& e = *interno_;
  e.copia = CopiaDaMensagem(segundoArgumento);
  if (!e.copia.empty()) e.copiaTemporaria = NomeTemporario(e.copia);
  try {
    e.xml.emplace(e.xmlTemporario, plataforma::TCriacao::Nova);
    e.zip.emplace(e.zipTemporario, kArquivoXml, kNivelCompressao);
  } catch (...) {
    e.Remove();
    throw;
  }
}

TEmpacotador::~TEmpacotador() {
  interno_->Remove();
}

void TEmpacotador::Escreve(std::string_view bytes) {
  interno_->xml->Escreve(bytes);
  interno_->zip->Escreve(bytes);
}

TPacote TEmpacotador::Conclui(std::optional<std::chrono::year_month_day> dataReferencia) {
  Interno& e = *interno_;
  e.xml->Fecha();
  const plataforma::TZipConcluido zip = e.zip->Conclui(e.xmlTemporario, dataReferencia);
  if (!e.copia.empty()) {
    plataforma::CopiaArquivo(e.xmlTemporario, e.copiaTemporaria);
    plataforma::SubstituiArquivo(e.copiaTemporaria, e.copia);
  }
  // Copied now, outside the folder lock, which then only covers the renames.
  plataforma::CopiaArquivo(e.zipTemporario, e.zipPublicado);
  plataforma::CopiaArquivo(e.xmlTemporario, e.xmlPublicado);
  return {e.zipTemporario, e.xmlTemporario, zip.tamanho, zip.md5};
}

void TEmpacotador::Publica() {
  Interno& e = *interno_;
  // Aside rather than removed: should the archive fail to replace the
  // previous one, the previous message is put back and nothing has changed.
  const bool haviaXml = plataforma::MoveArquivo(kArquivoXml, e.xmlAnterior);
  if (!haviaXml && plataforma::ArquivoExiste(kArquivoXml)) {
    const long codigo = plataforma::UltimoErroSistema();
    throw plataforma::EArquivo(plataforma::TOperacaoArquivo::Gravar, kArquivoXml, codigo,
                               plataforma::MensagemSistema(codigo));
  }
  const auto devolveAnterior = [&] {
    if (haviaXml) plataforma::MoveArquivo(e.xmlAnterior, kArquivoXml);
  };
  try {
    plataforma::SubstituiArquivo(e.zipPublicado, kArquivoZip);
  } catch (...) {
    devolveAnterior();
    throw;
  }
  try {
    plataforma::SubstituiArquivo(e.xmlPublicado, kArquivoXml);
  } catch (...) {
    // Neither of this run's: its archive goes, the previous message, alone, comes back.
    plataforma::ApagaArquivo(kArquivoZip);
    devolveAnterior();
    throw;
  }
  if (haviaXml) plataforma::ApagaArquivo(e.xmlAnterior);
}

}  // namespace submissao
