#include "verify/Verificacao.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>

#include "platform/Arquivos.h"
#include "platform/Texto.h"
#include "platform/ValidacaoXml.h"
#include "translate/Leitor.h"
#include "translate/Mensagem.h"
#include "translate/Observador.h"
#include "translate/Traducao.h"
#include "verify/Documentos.h"

namespace verificacao {

void TResultado::Registra(TAchado a) {
  (a.gravidade == TGravidade::Erro ? erros : avisos)++;
  achados.push_back(std::move(a));
  if (achados.size() >= 2 * kMaximoAchados) Ordena();
}

void TResultado::Ordena() {
  std::stable_sort(achados.begin(), achados.end(), [](const TAchado& a, const TAchado& b) {
    return a.linha != b.linha ? a.linha < b.linha : a.colunaInicio < b.colunaInicio;
  });
  if (achados.size() > kMaximoAchados) {
    naoListados += static_cast<long>(achados.size() - kMaximoAchados);
    achados.resize(kMaximoAchados);
  }
}

namespace {

using traducao::TCampo;
using traducao::TParte;

enum class TFamilia { Cabecalho, Movimento, Inventario, Consulta, Fim };

// What the checker needs to know of each record type: the dispatch (which
// lines open groups and which are their items) and where each record ends.
struct TTipoRegistro {
  std::string_view tipo;
  TFamilia familia;
  std::string_view itens;  // item type of a group's first line
  std::string_view grupo;  // for an item type, the type of its group's first line
  int tamanho;             // end of the record's last field
};

// clang-format off
constexpr TTipoRegistro kTipos[] = {
    {"01", TFamilia::Cabecalho, {}, {}, 254},
    {"31", TFamilia::Cabecalho, {}, {}, 254},
    {"41", TFamilia::Consulta, {}, {}, 259},
    {"99", TFamilia::Fim, {}, {}, 2},
    {"02", TFamilia::Movimento, "03", {}, 56},
    {"03", TFamilia::Movimento, {}, "02", 43},
    {"04", TFamilia::Movimento, "05", {}, 443},
    {"05", TFamilia::Movimento, {}, "04", 43},
    {"06", TFamilia::Movimento, "07", {}, 56},
    {"07", TFamilia::Movimento, {}, "06", 42},
    {"08", TFamilia::Movimento, {}, {}, 52},
    {"09", TFamilia::Movimento, "10", {}, 56},
    {"10", TFamilia::Movimento, {}, "09", 53},
    {"11", TFamilia::Movimento, "12", {}, 443},
    {"12", TFamilia::Movimento, {}, "11", 61},
    {"13", TFamilia::Movimento, "14", {}, 56},
    {"14", TFamilia::Movimento, {}, "13", 52},
    {"15", TFamilia::Movimento, {}, {}, 76},
    {"16", TFamilia::Movimento, {}, {}, 61},
    {"17", TFamilia::Movimento, "18", {}, 443},
    {"18", TFamilia::Movimento, {}, "17", 58},
    {"19", TFamilia::Movimento, "20", {}, 56},
    {"20", TFamilia::Movimento, {}, "19", 46},
    {"21", TFamilia::Movimento, {}, {}, 56},
    {"32", TFamilia::Inventario, {}, {}, 43},
    {"33", TFamilia::Inventario, {}, {}, 53},
};
// clang-format on

const TTipoRegistro* BuscaTipo(std::string_view tipo) {
  for (const auto& t : kTipos)
    if (t.tipo == tipo) return &t;
  return nullptr;
}

// A sale header ends with the second source of the prescriber's council, read
// only when the first one is blank.
int TamanhoDoRegistro(const TTipoRegistro& t, std::string_view linha) {
  if (t.tamanho == 443 && !traducao::CampoAparado(linha, 161, 4).empty()) return 433;
  return t.tamanho;
}

std::string Texto(std::string_view cp1252) {
  return plataforma::Cp1252ParaUtf8(cp1252);
}

std::string Aspas(std::string_view cp1252) {
  return "\"" + Texto(cp1252) + "\"";
}

// A message of the translation may quote input bytes; they are Windows-1252
// unless the whole text is valid UTF-8 already.
std::string Utf8Seguro(const std::string& s) {
  return plataforma::Utf8Valido(s) ? s : plataforma::Cp1252ParaUtf8(s);
}

// Which test a field gets, decided once per field of the layouts.
enum class TTeste {
  Nenhum,
  Cnpj,
  Cpf,
  Data,
  InicioPeriodo,
  FimPeriodo,
  DataMovimento,
  QuantidadeInteira,
  Quantidade,
  RegistroMs,
  TipoDocumento,
  NumeroDocumento,
};

TTeste TesteDoCampo(const TCampo& c) {
  const std::string_view e = c.elemento;
  if (c.regra == traducao::TRegra::Data) {
    if (e == "dataInicio") return TTeste::InicioPeriodo;
    if (e == "dataFim") return TTeste::FimPeriodo;
    for (std::string_view m :
         {"dataRecebimentoMedicamento", "dataVendaMedicamento", "dataTransferenciaMedicamento",
          "dataPerdaMedicamento", "dataTransformacaoEntrada", "dataRecebimentoInsumo", "dataVendaInsumo",
          "dataTransferenciaInsumo", "dataPerdaInsumo"})
      if (e == m) return TTeste::DataMovimento;
    return TTeste::Data;
  }
  if (e == "cnpjEmissor" || e == "cnpjOrigem" || e == "cnpjDestino" || e == "insumoCNPJFornecedor")
    return TTeste::Cnpj;
  if (e == "cpfTransmissor") return TTeste::Cpf;
  if (e == "quantidadeMedicamento") return TTeste::QuantidadeInteira;
  if (e == "quantidadeInsumo" || e == "quantidadeInsumoPerda" ||
      e == "quantidadeDeInsumoPorUnidadeFarmacotecnica" || e == "quantidadeDeUnidadesFarmacotecnicas")
    return TTeste::Quantidade;
  if (e == "registroMSMedicamento") return TTeste::RegistroMs;
  if (e == "tipoDocumento") return TTeste::TipoDocumento;
  if (e == "numeroDocumento") return TTeste::NumeroDocumento;
  return TTeste::Nenhum;
}

// The buyer's document type that the agency's schema lists for a CNPJ.
constexpr std::string_view kDocumentoCnpj = "62";

// Where each element of the message came from, in document order. It grows
// with the file, so it lives in two temporary files (the main part and the
// ingredient part, which the document holds after the main one) and is read
// back in step with the validation.
class TMapa {
 public:
  struct Entrada {
    std::int64_t linha = 0;
    std::uint32_t nome = 0;
    std::uint32_t campo = 0;  // 0: no field
  };

  // In the system's folder for temporary files (%TEMP% on Windows, not the drive's root).
  TMapa() try : partes_{} { campos_.push_back(nullptr); } catch (const plataforma::EArquivo&) {
    throw EVerificacao("não foi possível criar um arquivo temporário");
  }
  TMapa(const TMapa&) = delete;
  TMapa& operator=(const TMapa&) = delete;

  void Grava(TParte parte, long linha, std::string_view nome, const TCampo* campo) {
    Entrada e{linha, Indice(nomes_, indiceNomes_, nome), 0};
    if (campo) {
      const auto [it, novo] = indiceCampos_.try_emplace(campo, static_cast<std::uint32_t>(campos_.size()));
      if (novo) campos_.push_back(campo);
      e.campo = it->second;
    }
    try {
      partes_[parte == TParte::Principal ? 0 : 1].Escreve({reinterpret_cast<const char*>(&e), sizeof e});
    } catch (const plataforma::EArquivo&) {
      throw EVerificacao("não foi possível gravar o arquivo temporário");
    }
  }

  void Rebobina() {
    try {
      for (plataforma::TArquivoTemporario& f : partes_) f.VoltaAoInicio();
    } catch (const plataforma::EArquivo&) {
      throw EVerificacao("não foi possível gravar o arquivo temporário");
    }
    lendo_ = 0;
  }

  // The next element in document order; false when there is none.
  bool Proxima(Entrada& e) {
    while (lendo_ < 2) {
      // Called from the validator's handlers: a failed read ends the map, as the end does.
      try {
        if (partes_[lendo_].Le(reinterpret_cast<char*>(&e), sizeof e) == sizeof e) return true;
      } catch (const plataforma::EArquivo&) {
        return false;
      }
      ++lendo_;
    }
    return false;
  }

  std::string_view Nome(const Entrada& e) const { return nomes_[e.nome]; }
  const TCampo* CampoDe(const Entrada& e) const { return campos_[e.campo]; }

 private:
  // The names are kept as copies: a deque never moves what it holds, so the
  // index may point into it.
  static std::uint32_t Indice(std::deque<std::string>& lista,
                              std::unordered_map<std::string_view, std::uint32_t>& indice,
                              std::string_view nome) {
    if (const auto it = indice.find(nome); it != indice.end()) return it->second;
    const auto n = static_cast<std::uint32_t>(lista.size());
    lista.emplace_back(nome);
    indice.emplace(lista.back(), n);
    return n;
  }

  plataforma::TArquivoTemporario partes_[2];
  int lendo_ = 0;
  std::deque<std::string> nomes_;
  std::unordered_map<std::string_view, std::uint32_t> indiceNomes_;
  std::vector<const TCampo*> campos_;
  std::unordered_map<const TCampo*, std::uint32_t> indiceCampos_;
};

// Hears the translation and reads the input beside it, one line behind the
// translation's events, so that every line gets its line checks once.
class TColetor : public traducao::TObservador {
 public:
  TColetor(const std::string& entrada, TResultado& r, bool comMapa) : leitor_(entrada), r_(r) {
    if (comMapa) mapa_.emplace();
  }

  // Every event carries its line; the highest heard is where a failure struck.
  void LinhaIgnorada(long linha, std::string_view) override {
    ouvida_ = std::max(ouvida_, linha);
    AvancaAte(linha - 1);
    ignorada_ = linha;
    AvancaAte(linha);
  }

  void LinhaDespachada(long linha, std::string_view) override {
    ouvida_ = std::max(ouvida_, linha);
    AvancaAte(linha);
  }

  void Elemento(TParte parte, long linha, std::string_view elemento, const TCampo* campo,
                std::string_view valor) override {
    if (mapa_) mapa_->Grava(parte, linha, elemento, campo);
    ouvida_ = std::max(ouvida_, linha);
    AvancaAte(linha);
    if (campo) VerificaCampo(linha, *campo, valor);
  }

  // The translation stopped: the line view goes on alone from here.
  void Falha(const std::string& mensagem) {
    const long linha = std::max(ouvida_, 1L);
    AvancaAte(linha);
    traduzindo_ = false;
    falha_ = Utf8Seguro(mensagem);
    linhaFalha_ = linha;
    erroNaLinhaDaFalha_ = linhaComErro_ == linha;
  }

  void Termina(bool consulta) {
    AvancaAte(-1);
    FechaGrupo();
    if (utf16_) {
      r_.linhaFalha = falha_.empty() ? 0 : linhaFalha_;
      r_.linhas = lidas_;
      return;
    }
    const long ultima = std::max(lidas_, 1L);
    if (!viuFim_)
      Acha(ultima, 1, 2, {}, {}, TGravidade::Erro, "sem-registro-final",
           "o arquivo termina sem o registro final \"99\"; o comunicador recusa um arquivo incompleto");
    if (!falha_.empty()) {
      r_.linhaFalha = linhaFalha_;
      // Told already, in the words of the line checks.
      const bool coberta = (!viuFim_ && linhaFalha_ >= ultima) || erroNaLinhaDaFalha_ ||
                           (linhaUtf8_ != 0 && linhaUtf8_ <= linhaFalha_ + 1) ||
                           (!viuCabecalho_ && !consulta);
      if (!coberta)
        Acha(linhaFalha_, 1, 2, {}, {}, TGravidade::Erro, "falha-traducao",
             "o comunicador para nesta linha: " + falha_);
    }
    if (!viuCabecalho_ && !consulta && !avisouSemCabecalho_)
      Acha(1, 1, 2, {}, {}, TGravidade::Erro, "sem-cabecalho",
           "o arquivo não tem registro de cabeçalho (01 ou 31): a mensagem enviada não teria conteúdo");
    if (aposFim_ > 0)
      Acha(primeiraAposFim_, 1, 2, {}, {}, TGravidade::Aviso, "linhas-apos-fim",
           std::to_string(aposFim_) + " linha(s) depois do registro final \"99\" (linha " +
               std::to_string(linhaFim_) + "): o comunicador não as lê");
    r_.linhas = lidas_;
  }

  TMapa* MapaDosElementos() { return mapa_ ? &*mapa_ : nullptr; }

  void Acha(long linha, int inicio, int fim, std::string campo, std::string elemento, TGravidade g,
            std::string codigo, std::string mensagem) {
    if (g == TGravidade::Erro) linhaComErro_ = linha;
    r_.Registra(TAchado{linha, inicio, fim, std::move(campo), std::move(elemento), g, std::move(codigo),
                        std::move(mensagem)});
  }

 private:
  // Reads and checks the input up to line `alvo` (to its end when negative).
  void AvancaAte(long alvo) {
    while (alvo < 0 || lidas_ < alvo) {
      if (!leitor_.LeLinha(linha_)) return;
      ++lidas_;
      VerificaLinha(lidas_, linha_);
    }
  }

  void FechaGrupo() {
    if (grupo_ && itensNoGrupo_ == 0)
      Acha(linhaGrupo_, 1, 2, {}, {}, TGravidade::Aviso, "grupo-sem-itens",
           "grupo \"" + std::string(grupo_->tipo) + "\" sem nenhum registro \"" + std::string(grupo_->itens) +
               "\" logo depois dele");
    grupo_ = nullptr;
  }

  void VerificaLinha(long n, std::string_view linha) {
    if (viuFim_) {
      if (aposFim_++ == 0) primeiraAposFim_ = n;
      return;
    }
    // A file in UTF-16 has no line worth checking: one finding says it all.
    if (utf16_) return;
    if (n == 1 && traducao::FormaUtf16(linha) != traducao::TFormaUtf16::Nenhuma) {
      utf16_ = true;
      Acha(n, 1, 2, {}, {}, TGravidade::Erro, "texto-utf16",
           "o arquivo está gravado em UTF-16 (o \"Unicode\" do Bloco de Notas); grave-o em Windows-1252 "
           "(ANSI): "
           "o comunicador recusa o arquivo");
      return;
    }
    const std::string_view tipo = linha.substr(0, std::min<std::size_t>(2, linha.size()));
    if (n == 1 && linha.substr(0, 3) == plataforma::kMarcaUtf8) {
      Acha(n, 1, 3, {}, {}, TGravidade::Erro, "marca-utf8",
           "o arquivo começa com a marca de ordem de bytes do UTF-8 e o tipo do registro não é reconhecido; "
           "grave-o em Windows-1252 (ANSI), sem a marca");
    } else if (const auto p = plataforma::PosicaoUtf8Latino(linha); p != std::string_view::npos) {
      const int c = static_cast<int>(p) + 1;
      if (linhaUtf8_ == 0) linhaUtf8_ = n;
      Acha(n, c, c + 1, {}, {}, TGravidade::Erro, "texto-utf8",
           "texto gravado em UTF-8 (acentos como \"" + Texto(linha.substr(p, 2)) +
               "\"); o arquivo deve ser Windows-1252 (ANSI): o comunicador recusa o arquivo");
    }

    const TTipoRegistro* t = BuscaTipo(tipo);
    bool item = false;
    bool ignorada;
    if (grupo_ && tipo == grupo_->itens) {
      item = true;
      ++itensNoGrupo_;
      ignorada = false;
    } else {
      FechaGrupo();
      ignorada = t == nullptr || !t->grupo.empty();
      if (t && !t->itens.empty()) {
        grupo_ = t;
        linhaGrupo_ = n;
        itensNoGrupo_ = 0;
      }
    }
    // While the translation runs, its dispatch says which lines it skipped.
    if (traduzindo_) ignorada = ignorada_ == n;

    if (t && t->familia == TFamilia::Fim && !ignorada) {
      viuFim_ = true;
      linhaFim_ = n;
      return;
    }
    if (ignorada) {
      Ignorada(n, tipo, t);
      return;
    }

    for (std::size_t i = 0; i < linha.size(); ++i) {
      const auto b = static_cast<unsigned char>(linha[i]);
      if (b < 0x20 && b != '\t') {
        const int c = static_cast<int>(i) + 1;
        Acha(n, c, c, {}, {}, TGravidade::Aviso, "caractere-controle",
             "caractere de controle (código " + std::to_string(b) + ") na coluna " + std::to_string(c) +
                 "; o XML não o admite dentro de um valor");
        break;
      }
    }
    if (t) {
      const int tamanho = TamanhoDoRegistro(*t, linha);
      if (static_cast<int>(linha.size()) < tamanho)
        Acha(n, static_cast<int>(linha.size()) + 1, tamanho, {}, {}, TGravidade::Aviso, "linha-curta",
             "linha com " + std::to_string(linha.size()) + " caracteres, menor que o registro \"" +
                 std::string(t->tipo) + "\" (" + std::to_string(tamanho) +
                 "): os campos que faltam vão vazios");
      Estrutura(n, *t, item);
    }
  }

  void Ignorada(long n, std::string_view tipo, const TTipoRegistro* t) {
    std::string texto;
    if (tipo.empty()) {
      texto = "linha vazia: o comunicador a ignora";
    } else if (t && !t->grupo.empty()) {
      texto = "registro \"" + std::string(tipo) +
              "\" fora de um grupo: só é lido logo depois de um registro \"" + std::string(t->grupo) +
              "\" ou de outro \"" + std::string(tipo) + "\"; o comunicador ignora a linha";
    } else {
      texto = "tipo de registro " + Aspas(tipo) + " desconhecido: o comunicador ignora a linha";
      // "6 " or " 6" typed for "06".
      const char a = tipo.size() == 2 ? tipo[0] : '\0', b = tipo.size() == 2 ? tipo[1] : '\0';
      char digito = '\0';
      if (a >= '0' && a <= '9' && b == ' ') digito = a;
      if (b >= '0' && b <= '9' && a == ' ') digito = b;
      if (digito && BuscaTipo(std::string{'0', digito}))
        texto += " (seria \"0" + std::string(1, digito) + "\"?)";
    }
    Acha(n, 1, std::max(1, static_cast<int>(tipo.size())), {}, {}, TGravidade::Aviso, "linha-ignorada",
         std::move(texto));
  }

  void Estrutura(long n, const TTipoRegistro& t, bool item) {
    if (t.familia == TFamilia::Cabecalho) {
      if (viuCabecalho_) {
        Acha(n, 1, 2, {}, {}, TGravidade::Erro, "cabecalho-repetido",
             "segundo registro de cabeçalho; a mensagem admite um só (o primeiro está na linha " +
                 std::to_string(linhaCabecalho_) + ")");
      } else {
        viuCabecalho_ = true;
        linhaCabecalho_ = n;
        cabecalho_ = t.tipo;
      }
      return;
    }
    if (t.familia != TFamilia::Movimento && t.familia != TFamilia::Inventario) return;
    if (!viuCabecalho_) {
      if (!avisouSemCabecalho_)
        Acha(n, 1, 2, {}, {}, TGravidade::Erro, "sem-cabecalho",
             "registro \"" + std::string(t.tipo) +
                 "\" antes do registro de cabeçalho (01 ou 31): o comunicador para aqui");
      avisouSemCabecalho_ = true;
      return;
    }
    if (item) return;
    if (cabecalho_ == "01" && t.familia == TFamilia::Inventario)
      Acha(n, 1, 2, {}, {}, TGravidade::Erro, "outra-familia",
           "registro \"" + std::string(t.tipo) +
               "\" de inventário num arquivo de movimentação (cabeçalho \"01\")");
    if (cabecalho_ == "31" && t.familia == TFamilia::Movimento)
      Acha(n, 1, 2, {}, {}, TGravidade::Erro, "outra-familia",
           "registro \"" + std::string(t.tipo) +
               "\" de movimentação num arquivo de inventário (cabeçalho \"31\")");
  }

  TTeste TesteDe(const TCampo& c) {
    const auto [it, novo] = testes_.try_emplace(&c, TTeste::Nenhum);
    if (novo) it->second = TesteDoCampo(c);
    return it->second;
  }

  void AchaCampo(long linha, const TCampo& c, std::string codigo, std::string mensagem) {
    const int tamanho = c.regra == traducao::TRegra::Data ? 8 : c.tamanho;
    Acha(linha, c.posicao, c.posicao + tamanho - 1, std::string(c.elemento), std::string(c.elemento),
         TGravidade::Erro, std::move(codigo), std::move(mensagem));
  }

  void VerificaCampo(long linha, const TCampo& c, std::string_view v) {
    switch (TesteDe(c)) {
      case TTeste::Nenhum:
        return;
      case TTeste::Cnpj:
        if (!CnpjValido(v))
          AchaCampo(linha, c, "cnpj",
                    "CNPJ " + Aspas(v) +
                        (v.size() == 14 && SoDigitos(v) ? " com dígitos verificadores errados"
                                                        : " deve ter 14 dígitos"));
        return;
      case TTeste::Cpf:
        if (!CpfValido(v))
          AchaCampo(linha, c, "cpf",
                    "CPF " + Aspas(v) +
                        (v.size() == 11 && SoDigitos(v) ? " com dígitos verificadores errados"
                                                        : " deve ter 11 dígitos"));
        return;
      case TTeste::InicioPeriodo:
        inicio_ = DataValida(v) ? std::string(v) : std::string();
        if (inicio_.empty()) DataInvalida(linha, c, v);
        return;
      case TTeste::FimPeriodo:
        fim_ = DataValida(v) ? std::string(v) : std::string();
        if (fim_.empty()) {
          DataInvalida(linha, c, v);
        } else if (!inicio_.empty() && inicio_ > fim_) {
          Acha(linha, 28, 43, std::string(c.elemento), std::string(c.elemento), TGravidade::Erro, "periodo",
               "o início do período (" + inicio_ + ") é depois do fim (" + fim_ + ")");
          inicio_.clear();
          fim_.clear();
        }
        return;
      case TTeste::DataMovimento:
        if (!DataValida(v)) {
          DataInvalida(linha, c, v);
        } else if (!inicio_.empty() && !fim_.empty() && (v < inicio_ || v > fim_)) {
          AchaCampo(
              linha, c, "fora-do-periodo",
              "data " + std::string(v) + " fora do período do arquivo (" + inicio_ + " a " + fim_ + ")");
        }
        return;
      case TTeste::Data:
        if (!DataValida(v)) DataInvalida(linha, c, v);
        return;
      case TTeste::QuantidadeInteira:
      case TTeste::Quantidade: {
        const bool inteira = TesteDe(c) == TTeste::QuantidadeInteira;
        if (!QuantidadePositiva(v, inteira))
          AchaCampo(linha, c, "quantidade",
                    "quantidade " + Aspas(v) +
                        (inteira ? " não é um número inteiro positivo"
                                 : " não é um número positivo (use ponto para as decimais)"));
        return;
      }
      case TTeste::RegistroMs:
        if (v.size() != 13 || !SoDigitos(v))
          AchaCampo(linha, c, "registro-ms",
                    "registro no Ministério da Saúde " + Aspas(v) + " deve ter 13 dígitos");
        return;
      case TTeste::TipoDocumento:
        tipoDocumento_ = v;
        linhaTipoDocumento_ = linha;
        return;
      case TTeste::NumeroDocumento:
        if (linhaTipoDocumento_ == linha && tipoDocumento_ == kDocumentoCnpj) {
          std::string digitos;
          for (char ch : v)
            if (ch != '.' && ch != '/' && ch != '-') digitos += ch;
          if (!CnpjValido(digitos))
            AchaCampo(linha, c, "cnpj",
                      "documento do comprador de tipo CNPJ (62) " + Aspas(v) + " não é um CNPJ válido");
        }
        return;
    }
  }

  void DataInvalida(long linha, const TCampo& c, std::string_view v) {
    AchaCampo(linha, c, "data", "\"" + Texto(v) + "\" não é uma data do calendário (o campo tem AAAAMMDD)");
  }

  plataforma::TLeitorArquivo leitor_;
  TResultado& r_;
  std::optional<TMapa> mapa_;
  std::string linha_;
  long lidas_ = 0;
  long ouvida_ = 0;
  long ignorada_ = 0;
  bool traduzindo_ = true;
  std::string falha_;
  long linhaFalha_ = 0;
  bool utf16_ = false;  // the first line showed UTF-16: nothing after it is checked
  long linhaUtf8_ = 0;  // first line with text in UTF-8, where the communicator stops
  long linhaComErro_ = 0;

  const TTipoRegistro* grupo_ = nullptr;
  long linhaGrupo_ = 0;
  long itensNoGrupo_ = 0;

  bool viuCabecalho_ = false;
  long linhaCabecalho_ = 0;
  std::string_view cabecalho_;
  bool avisouSemCabecalho_ = false;
  bool viuFim_ = false;
  long linhaFim_ = 0;
  long aposFim_ = 0;
  long primeiraAposFim_ = 0;

  std::string inicio_, fim_;
  std::string tipoDocumento_;
  long linhaTipoDocumento_ = 0;
  std::unordered_map<const TCampo*, TTeste> testes_;

  bool erroNaLinhaDaFalha_ = false;
};

// Traces each schema error to the element's line and field, reading the map
// in step with the validator.
class TReceptor : public plataforma::TReceptorValidacao {
 public:
  TReceptor(TMapa& mapa, TColetor& coletor) : mapa_(mapa), coletor_(coletor) { mapa_.Rebobina(); }

  void Abre(long ordinal, std::string_view nome) override {
    Aberto a{ordinal, {}, false};
    a.conhecida = mapa_.Proxima(a.entrada) && mapa_.Nome(a.entrada) == nome;
    abertos_.push_back(a);
  }

  void Fecha(long) override {
    if (abertos_.empty()) return;
    fechado_ = abertos_.back();
    abertos_.pop_back();
  }

  void Documento(Falha falha, long ordinal, std::string_view nome, std::string_view mensagem) override {
    if (falha == Falha::Doctype)
      Erro(ordinal, nome, "o documento contém uma DTD (DOCTYPE), que não é aceita");
    else
      Erro(ordinal, nome, "o documento não é um XML bem formado: " + std::string(mensagem));
  }

  void Erro(long ordinal, std::string_view nome, std::string_view mensagem) override {
    const Aberto* a = nullptr;
    if (!abertos_.empty() && abertos_.back().ordinal == ordinal) a = &abertos_.back();
    if (!a && fechado_.ordinal == ordinal && ordinal != 0) a = &fechado_;
    long linha = 0;
    int inicio = 0, fim = 0;
    std::string campo;
    if (a && a->conhecida) {
      linha = static_cast<long>(a->entrada.linha);
      if (const TCampo* c = mapa_.CampoDe(a->entrada)) {
        inicio = c->posicao;
        fim = c->posicao + (c->regra == traducao::TRegra::Data ? 8 : c->tamanho) - 1;
        campo = c->elemento;
      } else {
        inicio = 1;
        fim = 2;
      }
    }
    coletor_.Acha(linha, inicio, fim, campo, std::string(nome), TGravidade::Erro, "schema",
                  "recusado pelo schema: " + std::string(mensagem));
  }

 private:
  struct Aberto {
    long ordinal = 0;
    TMapa::Entrada entrada;
    bool conhecida = false;
  };

  TMapa& mapa_;
  TColetor& coletor_;
  std::vector<Aberto> abertos_;
  Aberto fechado_;
};

std::string CaminhoTemporario() {
  std::random_device rd;
  char nome[64];
  std::snprintf(nome, sizeof nome, "tramaldo-verifica-%08x%08x.xml", rd(), rd());
  return plataforma::CaminhoTemporario(nome);
}

}  // namespace

std::string DescreveEsquema(const plataforma::EEsquema& e) {
  using Motivo = plataforma::EEsquema::Motivo;
  switch (e.Qual()) {
    case Motivo::Abertura:
      return "não foi possível abrir o schema " + e.Caminho() + ": " + e.TextoSistema();
    case Motivo::NaoArquivo:
      return "não foi possível abrir o schema " + e.Caminho() + ": não é um arquivo";
    case Motivo::Compilacao:
      break;
  }
  std::string frase = "não foi possível carregar o schema " + e.Caminho();
  for (const std::string& m : e.Mensagens()) frase += "\n  " + m;
  return frase;
}

TResultado Verifica(const std::string& entrada, const std::string& esquema) {
  if (!plataforma::ArquivoExiste(entrada))
    throw EVerificacao("arquivo de entrada não encontrado: " + entrada);
  std::optional<plataforma::TEsquemaXml> xsd;
  if (!esquema.empty()) {
    try {
      xsd.emplace(esquema);
    } catch (const plataforma::EEsquema& e) {
      throw EVerificacao(DescreveEsquema(e));
    } catch (const std::exception& e) {
      throw EVerificacao(e.what());
    }
  }

  TResultado r;
  std::optional<TColetor> coletor;
  try {
    coletor.emplace(entrada, r, xsd.has_value());
  } catch (const EVerificacao&) {
    throw;
  } catch (const std::exception& e) {
    throw EVerificacao(e.what());
  }
  const std::string xml = CaminhoTemporario();
  traducao::TMensagem mensagem(xml);
  DadosTransmissao dados;
  bool traduzida = false;
  try {
    traducao::Traduz(entrada, mensagem, dados, &*coletor);
    traduzida = true;
  } catch (const std::exception& e) {
    coletor->Falha(e.what());
  }
  coletor->Termina(dados.Consulta);

  if (xsd && traduzida && mensagem.TemRaiz()) {
    TReceptor receptor(*coletor->MapaDosElementos(), *coletor);
    r.esquemaAplicado = true;
    xsd->Valida(xml, receptor);
  }
  r.Ordena();
  return r;
}

}  // namespace verificacao
