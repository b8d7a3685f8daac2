#include "platform/ZipContinuo.h"

#include <zlib.h>

#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/Sistema.h"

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
constexpr std::uint16_t kDescritor = 0x0008;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kArmazenado = 0;

void Poe16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Poe32(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct TEntrada {
  std::string nome;
  std::uint16_t hora = 0, data = 0;
  std::uint16_t metodo = kDeflate;
  std::uint16_t marcas = 0;
  std::uint32_t crc = 0;
  std::uint64_t compactado = 0;
  std::uint64_t tamanho = 0;
};

std::string CabecalhoLocal(const TEntrada& e) {
  const bool descritor = e.marcas & kDescritor;
  std::string s;
  Poe32(s, 0x04034b50);
  Poe16(s, kVersao);
  Poe16(s, e.marcas);
  Poe16(s, e.metodo);
  Poe16(s, e.hora);
  Poe16(s, e.data);
  // With a data descriptor these are known only after the data.
  Poe32(s, descritor ? 0 : e.crc);
  Poe32(s, descritor ? 0 : e.compactado);
  Poe32(s, descritor ? 0 : e.tamanho);
  Poe16(s, static_cast<std::uint32_t>(e.nome.size()));
  Poe16(s, 0);
  return s + e.nome;
}

std::string DescritorDados(const TEntrada& e) {
  std::string s;
  Poe32(s, 0x08074b50);
  Poe32(s, e.crc);
  Poe32(s, e.compactado);
  Poe32(s, e.tamanho);
  return s;
}

// Central directory and end record, for an archive whose one entry ends at `fimDados`.
std::string Diretorio(const TEntrada& e, std::uint64_t fimDados) {
  std::string s;
  Poe32(s, 0x02014b50);
  Poe16(s, kVersao);  // made by: MS-DOS attributes, version 2.0
  Poe16(s, kVersao);
  Poe16(s, e.marcas);
  Poe16(s, e.metodo);
  Poe16(s, e.hora);
  Poe16(s, e.data);
  Poe32(s, e.crc);
  Poe32(s, e.compactado);
  Poe32(s, e.tamanho);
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
  }
  return "";
}

// The archive file with its running size and digest.
class TSaida {
 public:
  explicit TSaida(const std::string& caminho) : arquivo_(caminho) {}
  void Grava(std::string_view bytes) {
    arquivo_.Escreve(bytes);
    md5_.Acrescenta(bytes);
    tamanho_ += bytes.size();
  }
  std::uint64_t Tamanho() const { return tamanho_; }
  TZipConcluido Fecha(bool armazenado) {
    arquivo_.Fecha();
    return {tamanho_, md5_.Hex(), armazenado};
  }

 private:
  TArquivoSaida arquivo_;
  TMd5Continuo md5_;
  std::uint64_t tamanho_ = 0;
};

}  // namespace

ECompactacao::ECompactacao(Motivo motivo, std::string caminho, int codigo, std::string textoBiblioteca)
    : std::runtime_error("zip \"" + caminho + "\": " + Descricao(motivo) +
                         (textoBiblioteca.empty() ? "" : ": " + textoBiblioteca)),
      motivo_(motivo),
      caminho_(std::move(caminho)),
      codigo_(codigo),
      textoBiblioteca_(std::move(textoBiblioteca)) {}

struct TZipContinuo::Estado {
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

  ~Estado() {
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
    const std::uint64_t fimDados = saida->Tamanho() + 16;
    if (entrada.compactado > kLimite32 || fimDados > kLimite32) FalhaTamanho(caminho);
    saida->Grava(DescritorDados(entrada));
    saida->Grava(Diretorio(entrada, fimDados));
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
    e.marcas = 0;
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
    : estado_(std::make_unique<Estado>()) {
  Estado& e = *estado_;
  e.caminho = std::move(caminho);
  e.entrada.nome = std::move(nomeEntrada);
  e.entrada.marcas = kDescritor;
  std::tm local = sistema::HoraLocal(std::time(nullptr));
  if (local.tm_year < 80) {  // DOS dates begin in 1980
    local = std::tm{};
    local.tm_mday = 1;
    local.tm_year = 80;
  }
  e.entrada.hora =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  e.entrada.data =
      static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Raw deflate (no zlib wrapper): ZIP keeps its own CRC and sizes.
  if (const int r = deflateInit2(&e.zs, nivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); r != Z_OK)
    FalhaZlib(ECompactacao::Motivo::Inicio, e.caminho, r, e.zs.msg);
  e.zsIniciado = true;
  e.saida.emplace(e.caminho);
  e.atual.reserve(kLote * 2);
  e.linha = std::thread([&e] { e.Trabalha(); });
}

TZipContinuo::~TZipContinuo() {
  estado_->Para(true);
}

void TZipContinuo::Escreve(std::string_view dados) {
  Estado& e = *estado_;
  e.atual.append(dados);
  if (e.atual.size() >= kLote) e.Entrega();
}

TZipConcluido TZipContinuo::Conclui(const std::string& origem) {
  Estado& e = *estado_;
  if (!e.atual.empty()) e.Entrega();
  e.Para(false);
  if (e.erro) std::rethrow_exception(e.erro);
  if (e.entrada.tamanho == 0 || e.entrada.compactado >= e.entrada.tamanho) return e.Armazena(origem);
  return e.saida->Fecha(false);
}

}  // namespace plataforma
