/*
 * Builds the XML message as a stream. TSaidaXml collects markup and escaped field values in a
 * buffer, hands it to a TDestinoMensagem once it reaches the flush size, and reports every element
 * to an optional observer. TMensagem either owns a temporary output file or writes to a caller's
 * destination; it writes the XML declaration as soon as it is constructed. TMontagemMensagem
 * writes the root and header once through its main writer, serves movements to the medicine writer
 * or to an ingredient writer backed by its own temporary file, and in Conclui splices the
 * ingredients in after the medicines and closes the root. The calls go in order: CriaRaiz, the
 * containers, Conclui, then Salva.
 */
#include "translate/Mensagem.h"

#include <array>
#include <stdexcept>

#include "platform/Texto.h"

namespace traducao {
namespace {

// Flush threshold of 1 << 18 = 262144 bytes. It is checked only after a whole piece is appended,
// so the buffer can pass it before flushing; the constructor reserves 4096 bytes beyond it for
// that overrun.
constexpr std::size_t kDescarga = 1 << 18;
// Both TMensagem constructors write this straight to the destination, ahead of any buffered
// element.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
constexpr std::string_view kNamespace = "urn:sngpc-schema";

// Bytes that cannot be copied as they are: markup, controls XML cannot carry,
// and the Windows-1252 range whose characters are not Latin-1.
constexpr std::array<bool, 256> kEspeciais = [] {
  // Value-initialised, so every byte not set below is copied as it is, including 0xA0 to 0xFF.
  std::array<bool, 256> t{};
  t['<'] = t['>'] = t['&'] = true;
  // Tab is the only control byte allowed through; newline and carriage return are flagged too, so
  // they reach Escapa's default branch.
  for (int b = 0; b < 0x20; ++b) t[static_cast<std::size_t>(b)] = b != '\t';
  for (int b = 0x80; b < 0xA0; ++b) t[static_cast<std::size_t>(b)] = true;
  return t;
}();

// Tells the observer about the field twice: first as a field of the current line, then as an
// element whose value is ValorDoCampo over the whole line. It runs before any bytes of the element
// are buffered.
void Observa(TObservador& o, TParte parte, const TLeitor& leitor, const TCampo& c) {
  const long linha = leitor.NumeroLinha();
  o.ElementoDeCampo(linha, c);
  o.Elemento(parte, linha, c.elemento, &c, ValorDoCampo(leitor.Linha(), c));
}

// Holds only a reference, so the file must outlive it; Descarta and Conclui reset this destination
// before the file it points to.
class TDestinoArquivo final : public TDestinoMensagem {
 public:
  explicit TDestinoArquivo(plataforma::TArquivoSaida& arquivo) : arquivo_(arquivo) {}
  void Escreve(std::string_view bytes) override { arquivo_.Escreve(bytes); }

 private:
  plataforma::TArquivoSaida& arquivo_;
};

// "YYYYMMDD" as a day of the calendar; nothing for any other text.
std::optional<std::chrono::year_month_day> DiaDoCalendario(std::string_view aaaammdd) {
  if (aaaammdd.size() != 8 || aaaammdd.find_first_not_of("0123456789") != std::string_view::npos) return {};
  // Reads at most four digits at a time, so the unsigned accumulator cannot overflow.
  const auto numero = [&](std::size_t de, std::size_t n) {
    unsigned v = 0;
    for (const char c : aaaammdd.substr(de, n)) v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
  };
  const std::chrono::year_month_day dia{std::chrono::year(static_cast<int>(numero(0, 4))),
                                        std::chrono::month(numero(4, 2)), std::chrono::day(numero(6, 2))};
  if (!dia.ok()) return {};
  return dia;
}

}  // namespace

TSaidaXml::TSaidaXml(const TLeitor& leitor, TDestinoMensagem& destino, TObservador* observador, TParte parte)
    : leitor_(leitor), destino_(destino), observador_(observador), parte_(parte) {
  buffer_.reserve(kDescarga + 4096);
}

TSaidaXml::~TSaidaXml() = default;

// Hands over the buffer even when it is empty, then reuses the same storage.
void TSaidaXml::Descarrega() {
  destino_.Escreve(buffer_);
  buffer_.clear();
}

// The text is appended unescaped, so the caller must pass well-formed markup; this call checks the
// flush size, Marca does not.
void TSaidaXml::Marcacao(std::string_view xml) {
  buffer_.append(xml);
  if (buffer_.size() >= kDescarga) Descarrega();
}

// The line comes from the caller, so frame elements written later, such as in Conclui, are still
// attributed to the header line.
void TSaidaXml::Anuncia(std::string_view e, long linha) {
  if (observador_) observador_->Elemento(parte_, linha, e, nullptr, {});
}

void TSaidaXml::Marca(std::string_view e) {
  buffer_.append(1, '<').append(e).append(1, '>');
}

void TSaidaXml::Abre(std::string_view e) {
  if (observador_) observador_->Elemento(parte_, leitor_.NumeroLinha(), e, nullptr, {});
  Marca(e);
}

void TSaidaXml::Fecha(std::string_view e) {
  buffer_.append("</").append(e).append(1, '>');
  if (buffer_.size() >= kDescarga) Descarrega();
}

// Copies runs of ordinary bytes with one append each and flushes the pending run before each
// special byte. For example, "A&B" appends "A", then "&amp;", then the trailing "B" after the
// loop.
void TSaidaXml::Escapa(std::string_view t, std::string_view elemento) {
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (!kEspeciais[b]) continue;
    buffer_.append(t.substr(inicio, i - inicio));
    inicio = i + 1;
    switch (b) {
      case '<':
        buffer_.append("&lt;");
        break;
      case '>':
        buffer_.append("&gt;");
        break;
      case '&':
        buffer_.append("&amp;");
        break;
      // Reached by control bytes and by 0x80 to 0x9F; the latter become numeric references to
      // their Windows-1252 code point.
      default:
        // A control character fails the run, naming where it stands.
        if (b < 0x20) leitor_.Valida(t, elemento);
        buffer_.append("&#").append(std::to_string(plataforma::CodigoCp1252(b))).append(1, ';');
    }
  }
  buffer_.append(t.substr(inicio));
}

// The observer hears first, then the tag is written. The field's parts are escaped one by one and
// joined with '-', so three parts p1, p2 and p3 become "p1-p2-p3".
void TSaidaXml::Escreve(const TCampo& c) {
  if (observador_) Observa(*observador_, parte_, leitor_, c);
  Marca(c.elemento);
  // Escaped piece by piece, so that a control character is placed on the line.
  const TPartesDoCampo p = leitor_.Partes(c);
  for (int i = 0; i < p.quantidade; ++i) {
    if (i > 0) buffer_.append(1, '-');
    Escapa(p.partes[i], c.elemento);
  }
  Fecha(c.elemento);
}

void TSaidaXml::Escreve(std::span<const TCampo> campos) {
  for (const TCampo& c : campos) Escreve(c);
}

// The value was read earlier, so the line is passed in rather than taken from the reader; the
// whole value is escaped in one piece.
void TSaidaXml::Texto(const TCampo& campo, long linha, std::string_view valor) {
  if (observador_) {
    observador_->ElementoDeCampo(linha, campo);
    observador_->Elemento(parte_, linha, campo.elemento, &campo, valor);
  }
  Marca(campo.elemento);
  Escapa(valor, campo.elemento);
  Fecha(campo.elemento);
}

// Opens the temporary file and writes the declaration at once, so even a discarded message has
// started its file.
TMensagem::TMensagem(std::string caminhoTemporario) : caminhoTemporario_(std::move(caminhoTemporario)) {
  arquivo_.emplace(caminhoTemporario_);
  destinoArquivo_ = std::make_unique<TDestinoArquivo>(*arquivo_);
  destino_ = destinoArquivo_.get();
  destino_->Escreve(kDeclaracao);
}

// caminhoTemporario_ and arquivo_ stay empty here, so Salva throws and Descarta deletes nothing.
TMensagem::TMensagem(TDestinoMensagem& destino) : destino_(&destino) {
  destino_->Escreve(kDeclaracao);
}

// Any message that Salva has not moved into place is discarded here, including one that was
// concluded but never saved.
TMensagem::~TMensagem() {
  if (!salva_) Descarta();
}

// Requires Conclui to have run and the file to be the message's own.
void TMensagem::Salva(const std::string& caminho) {
  if (!concluida_ || !arquivo_) throw std::logic_error("documento não concluído ou sem arquivo próprio");
  plataforma::SubstituiArquivo(caminhoTemporario_, caminho);
  salva_ = true;
}

// Resets the destination before the file it refers to, then removes the temporary path when there
// is one.
void TMensagem::Descarta() {
  destinoArquivo_.reset();
  arquivo_.reset();
  if (!caminhoTemporario_.empty()) plataforma::ApagaArquivo(caminhoTemporario_);
  concluida_ = true;
}

// principal_ writes through the message's destination, so medicine bytes go straight out while
// ingredients are held aside.
TMontagemMensagem::TMontagemMensagem(TMensagem& mensagem, const TLeitor& leitor, TObservador* observador)
    : mensagem_(mensagem),
      leitor_(leitor),
      observador_(observador),
      principal_(leitor, *mensagem.destino_, observador) {}

TMontagemMensagem::~TMontagemMensagem() = default;

void TMontagemMensagem::CriaRaiz(std::string_view raiz, std::span<const TCampo> cabecalho,
                                 const TCampo& dataReferencia) {
  // A second header line fails the run, and the message names the root already written.
  if (TemRaiz())
    throw std::runtime_error(
        "Registro \"" + std::string(leitor_.Tipo()) + "\" na linha " + std::to_string(leitor_.NumeroLinha()) +
        ": o arquivo já tem um registro de cabeçalho e a mensagem admite um só (elemento " + mensagem_.raiz_ +
        ").");
  mensagem_.raiz_ = raiz;
  // Reads eight raw bytes at the date field's position whatever its rule; text that is not a date
  // leaves the reference day empty.
  mensagem_.dataReferencia_ = DiaDoCalendario(leitor_.Bruto(dataReferencia.posicao, 8));
  linhaRaiz_ = leitor_.NumeroLinha();
  principal_.Anuncia(raiz, linhaRaiz_);
  principal_.Marcacao("<");
  principal_.Marcacao(raiz);
  principal_.Marcacao(" xmlns=\"");
  principal_.Marcacao(kNamespace);
  principal_.Marcacao("\">");
  principal_.Abre("cabecalho");
  principal_.Escreve(cabecalho);
  principal_.Fecha("cabecalho");
  // corpo and medicamentos are left open here; Conclui closes them.
  principal_.Anuncia("corpo", linhaRaiz_);
  principal_.Anuncia("medicamentos", linhaRaiz_);
  principal_.Marcacao("<corpo><medicamentos>");
}

void TMontagemMensagem::ExigeRaiz() const {
  if (!TemRaiz())
    throw std::runtime_error(
        "Registro \"" + std::string(leitor_.Tipo()) + "\" na linha " + std::to_string(leitor_.NumeroLinha()) +
        " antes do registro de cabeçalho (01 ou 31): o movimento não tem onde ser incluído.");
}

TSaidaXml& TMontagemMensagem::Medicamentos() {
  ExigeRaiz();
  return principal_;
}

// The ingredient writer and its temporary file are created on the first ingredient movement. It
// shares the reader and observer and reports its elements as TParte::Insumos.
TSaidaXml& TMontagemMensagem::Insumos() {
  ExigeRaiz();
  if (!insumos_) {
    arquivoInsumos_.emplace(plataforma::TArquivoSaida::Temporario());
    destinoInsumos_ = std::make_unique<TDestinoArquivo>(*arquivoInsumos_);
    insumos_ = std::make_unique<TSaidaXml>(leitor_, *destinoInsumos_, observador_, TParte::Insumos);
  }
  return *insumos_;
}

// The order matters. The main buffer is flushed before the ingredient file is copied, so
// ingredients follow medicines in the output; the ingredient writer is flushed before Rele, so its
// last bytes are included. With no root, only the declaration remains.
void TMontagemMensagem::Conclui() {
  if (TemRaiz()) {
    principal_.Anuncia("insumos", linhaRaiz_);
    principal_.Marcacao("</medicamentos><insumos>");
    principal_.Descarrega();
    if (insumos_) {
      insumos_->Descarrega();
      // Re-reads the ingredient file in blocks, writing each one straight to the message
      // destination and bypassing principal_'s buffer.
      arquivoInsumos_->Rele([this](std::string_view bloco) { mensagem_.destino_->Escreve(bloco); });
      insumos_.reset();
      destinoInsumos_.reset();
      arquivoInsumos_.reset();
    }
    principal_.Marcacao("</insumos></corpo></");
    principal_.Marcacao(mensagem_.raiz_);
    principal_.Marcacao(">");
  }
  principal_.Descarrega();
  // Closes the file only when the message owns one; concluida_ then lets Salva run.
  if (mensagem_.arquivo_) mensagem_.arquivo_->Fecha();
  mensagem_.concluida_ = true;
}

}  // namespace traducao
