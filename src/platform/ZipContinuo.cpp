#include "platform/ZipContinuo.h"

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Resumo.h"

namespace plataforma {
namespace {

// Blocks handed to the compressor, and how many may wait for it: with the
// serializer's own buffer this bounds the memory of the whole stream.
constexpr std::size_t kLote = std::size_t{1} << 18;
constexpr std::size_t kFila = 4;
constexpr std::size_t kSaida = std::size_t{1} << 16;
// Without the ZIP64 extension every size and offset is a 32-bit field.
constexpr std::uint64_t kLimite32 = 0xFFFFFFFFu;

constexpr std::uint16_t kVersao = 20;  // 2.0: Deflate
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kArmazenado = 0;
// The local header's time, date, CRC-32 and sizes, known once the data is written.
constexpr std::uint64_t kPosicaoCamposTardios = 10;
// A refused thread (a passing lack of resources, a signal) is asked for again.
constexpr int kTentativasLinha = 5;

void Poe16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Poe32(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// No general-purpose bit is set: in particular not bit 3, so the CRC and
// sizes stand in the local header and no data descriptor follows the data,
// for readers that trust the local header.
struct TEntrada {
  std::string nome;
  std::uint16_t hora = 0, data = 0;
  std::uint16_t metodo = kDeflate;
  std::uint32_t crc = 0;
  std::uint64_t compactado = 0;
  std::uint64_t tamanho = 0;
};

// From the time to the uncompressed size, laid out alike in both headers.
std::string CamposTardios(const TEntrada& e) {
  std::string s;
  Poe16(s, e.hora);
  Poe16(s, e.data);
  Poe32(s, e.crc);
  Poe32(s, e.compactado);
  Poe32(s, e.tamanho);
  return s;
}

std::string CabecalhoLocal(const TEntrada& e) {
  std::string s;
  Poe32(s, 0x04034b50);
  Poe16(s, kVersao);
  Poe16(s, 0);
  Poe16(s, e.metodo);
  s += CamposTardios(e);
  Poe16(s, static_cast<std::uint32_t>(e.nome.size()));
  Poe16(s, 0);
  return s + e.nome;
}

// MS-DOS date of the day, or of 1980-01-01 (the format's first day) for a day
// it cannot hold.
std::uint16_t DataDos(std::optional<std::chrono::year_month_day> dia) {
  const int ano = dia && dia->ok() ? static_cast<int>(dia->year()) : 0;
  if (ano < 1980 || ano > 2107) return (1 << 5) | 1;
  return static_cast<std::uint16_t>(((ano - 1980) << 9) | (static_cast<unsigned>(dia->month()) << 5) |
                                    static_cast<unsigned>(dia->day()));
}

// Central directory and end record, for an archive whose one entry ends at `fimDados`.
std::string Diretorio(const TEntrada& e, std::uint64_t fimDados) {
  std::string s;
  Poe32(s, 0x02014b50);
  Poe16(s, kVersao);  // made by: MS-DOS attributes, version 2.0
  Poe16(s, kVersao);
  Poe16(s, 0);
  Poe16(s, e.metodo);
  s += CamposTardios(e);
  Poe16(s, static_cast<std::uint32_t>(e.nome.size()));
  Poe16(s, 0);  // extra field
  Poe16(s, 0);  // comment
  Poe16(s, 0);  // disk
  Poe16(s, 0);  // internal attributes
  Poe32(s, 0);  // external attributes
  Poe32(s, 0);  // offset of the local header
  s += e.nome;
  const std::uint64_t tamanhoDiretorio = s.size();
  Poe32(s, 0x06054b50);
  Poe16(s, 0);
  Poe16(s, 0);
  Poe16(s, 1);
  Poe16(s, 1);
  Poe32(s, tamanhoDiretorio);
  Poe32(s, fimDados);
  Poe16(s, 0);
  return s;
}

[[noreturn]] void FalhaTamanho(const std::string& caminho) {
  throw ECompactacao(ECompactacao::Motivo::LimiteZip32, caminho, 0, "");
}

// zlib's own text: the stream's message when it left one, else the code's.
[[noreturn]] void FalhaZlib(ECompactacao::Motivo motivo, const std::string& caminho, int codigo,
                            const char* mensagem) {
  throw ECompactacao(motivo, caminho, codigo, mensagem ? mensagem : zError(codigo));
}

const char* Descricao(ECompactacao::Motivo motivo) {
  switch (motivo) {
    case ECompactacao::Motivo::Inicio:
      return "deflateInit2";
    case ECompactacao::Motivo::Compressor:
      return "deflate";
    case ECompactacao::Motivo::LimiteZip32:
      return "over 4 GiB without ZIP64";
    case ECompactacao::Motivo::OrigemMudou:
      return "changed while compressed";
    case ECompactacao::Motivo::Linha:
      return "compressor thread";
  }
  return "";
}

// The archive file with its running size.
class TSaida {
 public:
  explicit TSaida(const std::string& caminho) : arquivo_(caminho) {}
  void Grava(std::string_view bytes) {
    arquivo_.Escreve(bytes);
    tamanho_ += bytes.size();
  }
  std::uint64_t Tamanho() const { return tamanho_; }
  // Writes the local header's late fields, at the start of the file.
  void CompletaCabecalho(const TEntrada& e) { arquivo_.GravaEm(kPosicaoCamposTardios, CamposTardios(e)); }
  // Closes the file and reads it back: size and digest are those of the final bytes.
  TZipConcluido Fecha(bool armazenado) {
    arquivo_.Fecha();
    TZipConcluido concluido{0, "", armazenado};
    TMd5Continuo md5;
    LeEmBlocos(arquivo_.Caminho(), [&](std::string_view bloco) {
      md5.Acrescenta(bloco);
      concluido.tamanho += bloco.size();
    });
    concluido.md5 = md5.Hex();
    return concluido;
  }

 private:
  TArquivoSaida arquivo_;
  std::uint64_t tamanho_ = 0;
};

// The thread, asked for again while the system's refusal is a passing one.
std::thread IniciaLinha(const std::string& caminho, std::function<void()> trabalho) {
  for (int tentativa = 1;; ++tentativa) {
    try {
      return std::thread(trabalho);
    } catch (const std::system_error& falha) {
      const std::error_code codigo = falha.code();
      const bool passageira =
          codigo == std::errc::resource_unavailable_try_again || codigo == std::errc::interrupted;
      if (!passageira || tentativa == kTentativasLinha)
        throw ECompactacao(ECompactacao::Motivo::Linha, caminho, codigo.value(), codigo.message());
      // Threads or memory may be freed by others meanwhile.
      if (codigo == std::errc::resource_unavailable_try_again)
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << tentativa));
    }
  }
}

}  // namespace

ECompactacao::ECompactacao(Motivo motivo, std::string caminho, int codigo, std::string textoBiblioteca)
    : std::runtime_error("zip \"" + caminho + "\": " + Descricao(motivo) +
                         (textoBiblioteca.empty() ? "" : ": " + textoBiblioteca)),
      motivo_(motivo),
      caminho_(std::move(caminho)),
      codigo_(codigo),
      textoBiblioteca_(std::move(textoBiblioteca)) {}

struct TZipContinuo::Interno {
  std::string caminho;
  TEntrada entrada;
  std::optional<TSaida> saida;
  z_stream zs{};
  bool zsIniciado = false;
  std::vector<unsigned char> bufferSaida = std::vector<unsigned char>(kSaida);

  std::mutex mutex;
  std::condition_variable mudou;
  std::deque<std::string> fila;
  std::vector<std::string> livres;
  bool fim = false;        // no more content will come
  bool abandonar = false;  // stop without finishing the archive
  bool terminou = false;   // the compressor has written everything
  std::exception_ptr erro;
  std::string atual;  // filled by the caller, not yet handed over
  std::thread linha;

  ~Interno() {
    if (zsIniciado) deflateEnd(&zs);
  }

  void Compacta(const char* dados, std::size_t n, int descarga) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = bufferSaida.data();
      zs.avail_out = static_cast<uInt>(bufferSaida.size());
      const int r = deflate(&zs, descarga);
      if (r == Z_STREAM_ERROR) FalhaZlib(ECompactacao::Motivo::Compressor, caminho, r, zs.msg);
      const std::size_t produzidos = bufferSaida.size() - zs.avail_out;
      saida->Grava({reinterpret_cast<const char*>(bufferSaida.data()), produzidos});
      entrada.compactado += produzidos;
    } while (zs.avail_out == 0);
  }

  void Processa(const std::string& bloco) {
    entrada.crc = static_cast<std::uint32_t>(
        crc32_z(entrada.crc, reinterpret_cast<const Bytef*>(bloco.data()), bloco.size()));
    entrada.tamanho += bloco.size();
    if (entrada.tamanho > kLimite32) FalhaTamanho(caminho);
    Compacta(bloco.data(), bloco.size(), Z_NO_FLUSH);
  }

  void Termina() {
    Compacta(nullptr, 0, Z_FINISH);
    if (entrada.compactado > kLimite32 || saida->Tamanho() > kLimite32) FalhaTamanho(caminho);
  }

  // The deflated entry is whole: the central directory, then the local
  // header's CRC and sizes in place.
  TZipConcluido Completa() {
    const std::uint64_t fimDados = saida->Tamanho();
    saida->Grava(Diretorio(entrada, fimDados));
    saida->CompletaCabecalho(entrada);
    return saida->Fecha(false);
  }

  void Trabalha() {
    try {
      saida->Grava(CabecalhoLocal(entrada));
      for (;;) {
        std::string bloco;
        {
          std::unique_lock<std::mutex> trava(mutex);
          mudou.wait(trava, [&] { return abandonar || fim || !fila.empty(); });
          if (abandonar) return;
          if (fila.empty()) break;
          bloco = std::move(fila.front());
          fila.pop_front();
        }
        mudou.notify_all();
        Processa(bloco);
        bloco.clear();
        std::lock_guard<std::mutex> trava(mutex);
        livres.push_back(std::move(bloco));
      }
      Termina();
    } catch (...) {
      std::lock_guard<std::mutex> trava(mutex);
      erro = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> trava(mutex);
      terminou = true;
    }
    mudou.notify_all();
  }

  // Hands `atual` over, waiting while the queue is full.
  void Entrega() {
    std::unique_lock<std::mutex> trava(mutex);
    mudou.wait(trava, [&] { return erro || terminou || fila.size() < kFila; });
    if (erro) std::rethrow_exception(erro);
    fila.push_back(std::move(atual));
    if (!livres.empty()) {
      atual = std::move(livres.back());
      livres.pop_back();
    } else {
      atual = std::string();
      atual.reserve(kLote * 2);
    }
    trava.unlock();
    mudou.notify_all();
  }

  void Para(bool semConcluir) {
    if (!linha.joinable()) return;
    {
      std::lock_guard<std::mutex> trava(mutex);
      fim = true;
      abandonar = semConcluir;
    }
    mudou.notify_all();
    linha.join();
  }

  // Writes the archive again with the entry stored, from the file of its content.
  TZipConcluido Armazena(const std::string& origem) {
    saida.reset();
    saida.emplace(caminho);
    TEntrada e = entrada;
    e.metodo = kArmazenado;
    e.compactado = e.tamanho;
    const std::uint64_t fimDados = CabecalhoLocal(e).size() + e.tamanho;
    if (fimDados > kLimite32) FalhaTamanho(caminho);
    saida->Grava(CabecalhoLocal(e));
    std::uint64_t lidos = 0;
    uLong crc = 0;
    LeEmBlocos(origem, [&](std::string_view bloco) {
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bloco.data()), bloco.size());
      lidos += bloco.size();
      if (lidos <= e.tamanho) saida->Grava(bloco);
    });
    if (lidos != e.tamanho || static_cast<std::uint32_t>(crc) != e.crc)
      throw ECompactacao(ECompactacao::Motivo::OrigemMudou, origem, 0, "");
    saida->Grava(Diretorio(e, fimDados));
    return saida->Fecha(true);
  }
};

TZipContinuo::TZipContinuo(std::string caminho, std::string nomeEntrada, int nivel)
    : interno_(std::make_unique<Interno>()) {
  Interno& e = *interno_;
  e.caminho = std::move(caminho);
  e.entrada.nome = std::move(nomeEntrada);
  // Raw deflate (no zlib wrapper): ZIP keeps its own CRC and sizes.
  if (const int r = deflateInit2(&e.zs, nivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); r != Z_OK)
    FalhaZlib(ECompactacao::Motivo::Inicio, e.caminho, r, e.zs.msg);
  e.zsIniciado = true;
  e.saida.emplace(e.caminho);
  e.atual.reserve(kLote * 2);
  e.linha = IniciaLinha(e.caminho, [&e] { e.Trabalha(); });
}

TZipContinuo::~TZipContinuo() {
  interno_->Para(true);
}

void TZipContinuo::Escreve(std::string_view dados) {
  Interno& e = *interno_;
  e.atual.append(dados);
  if (e.atual.size() >= kLote) e.Entrega();
}

TZipConcluido TZipContinuo::Conclui(const std::string& origem,
                                    std::optional<std::chrono::year_month_day> dia) {
  Interno& e = *interno_;
  if (!e.atual.empty()) e.Entrega();
  e.Para(false);
  if (e.erro) std::rethrow_exception(e.erro);
  // The message's day rather than the clock's: the same message, the same archive.
  e.entrada.hora = 0;
  e.entrada.data = DataDos(dia);
  if (e.entrada.tamanho == 0 || e.entrada.compactado >= e.entrada.tamanho) return e.Armazena(origem);
  return e.Completa();
}

}  // namespace plataforma
