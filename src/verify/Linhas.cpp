/*
 * Checks each input line as a whole, and the file's structure across lines. Verifica works in a
 * fixed order. Lines after the end record are only counted, and a UTF-16 first line silences every
 * later line. Otherwise each line passes the encoding, group placement, control character, length
 * and header/family checks. State carried between calls tracks the open group and its item count,
 * the first header, the end record and the lines after it. FechaGrupo, SemFim, SemCabecalho and
 * AposFim report from that state once the last line has been seen.
 */
#include "verify/Linhas.h"

#include <algorithm>
#include <string>

#include "translate/Leitor.h"

namespace verificacao {

using traducao::TFamilia;
using traducao::TRegistro;

namespace {

// The kind of file a header opens.
std::string_view Arquivo(std::string_view cabecalho) {
  // Any header type other than "01" is named inventário.
  return cabecalho == "01" ? "movimentação" : "inventário";
}

}  // namespace

void TVerificacaoLinhas::Verifica(long n, std::string_view linha, std::optional<bool> ignoradaPelaTraducao) {
  if (viuFim_) {
    // Counts the lines after the end record and keeps the first of them, so AposFim can give one
    // finding for all of them.
    if (aposFim_++ == 0) primeiraAposFim_ = n;
    return;
  }
  // A file in UTF-16 has no line worth checking: one finding says it all.
  if (utf16_) return;
  // Only the first line is tested for UTF-16; utf16_ then stops every later line at the check
  // above.
  if (n == 1 && traducao::FormaUtf16(linha) != traducao::TFormaUtf16::Nenhuma) {
    utf16_ = true;
    anotador_.Acha(
        n, 1, 2, {}, {}, TGravidade::Erro, "texto-utf16",
        "o arquivo está gravado em UTF-16 (o \"Unicode\" do Bloco de Notas); grave-o em Windows-1252 "
        "(ANSI): o comunicador recusa o arquivo");
    return;
  }
  // The record type is the first two characters. A shorter line gives one or none, and an empty
  // line gives an empty type, which Ignorada words as an empty line.
  const std::string_view tipo = linha.substr(0, std::min<std::size_t>(2, linha.size()));
  Codificacao(n, linha);

  const TRegistro* t = traducao::BuscaRegistro(tipo);
  // A line is an item only when a group is open and its type is that group's item type.
  const bool item = grupo_ && tipo == grupo_->itens;
  bool ignorada = Situa(n, t, item);
  // When the translation's dispatch is known, its decision replaces the one from Situa. Situa
  // still runs first so that the group state stays current.
  if (ignoradaPelaTraducao) ignorada = *ignoradaPelaTraducao;

  // An end record that is skipped does not end the file.
  if (t && t->familia == TFamilia::Fim && !ignorada) {
    viuFim_ = true;
    linhaFim_ = n;
    return;
  }
  if (ignorada) {
    Ignorada(n, tipo, t);
    return;
  }
  Controle(n, linha);
  if (t) {
    const int tamanho = traducao::TamanhoDoRegistro(*t, linha);
    // Example: a 40-character line for a 50-character record is flagged over columns 41-50.
    if (static_cast<int>(linha.size()) < tamanho)
      anotador_.Acha(n, static_cast<int>(linha.size()) + 1, tamanho, {}, {}, TGravidade::Aviso, "linha-curta",
                     "linha com " + std::to_string(linha.size()) + " caracteres, menor que o registro \"" +
                         std::string(t->tipo) + "\" (" + std::to_string(tamanho) +
                         "): os campos que faltam vão vazios");
    Estrutura(n, *t, item);
  }
}

void TVerificacaoLinhas::Codificacao(long n, std::string_view linha) {
  // Only the first line can carry the byte order mark. On other lines, or without the mark, the
  // first position PosicaoUtf8Latino reports is marked over two columns, p+1 and p+2.
  if (n == 1 && linha.substr(0, 3) == plataforma::kMarcaUtf8) {
    anotador_.Acha(n, 1, 3, {}, {}, TGravidade::Erro, "marca-utf8",
                   "o arquivo começa com a marca de ordem de bytes do UTF-8 e o tipo do registro não é "
                   "reconhecido; grave-o em Windows-1252 (ANSI), sem a marca");
  } else if (const auto p = plataforma::PosicaoUtf8Latino(linha); p != std::string_view::npos) {
    const int c = static_cast<int>(p) + 1;
    // Only the first line with UTF-8 text is kept; Termina compares it with the line where the
    // translation failed.
    if (linhaUtf8_ == 0) linhaUtf8_ = n;
    anotador_.Acha(n, c, c + 1, {}, {}, TGravidade::Erro, "texto-utf8",
                   "texto gravado em UTF-8 (acentos como \"" + Texto(linha.substr(p, 2)) +
                       "\"); o arquivo deve ser Windows-1252 (ANSI): o comunicador recusa o arquivo");
  }
}

bool TVerificacaoLinhas::Situa(long n, const TRegistro* t, bool item) {
  // An item keeps its group open and is never skipped.
  if (item) {
    ++itensNoGrupo_;
    return false;
  }
  // Any other line closes the open group, warning if it had no items, and opens a new one when its
  // record declares an item type.
  FechaGrupo();
  if (t && !t->itens.empty()) {
    grupo_ = t;
    linhaGrupo_ = n;
    itensNoGrupo_ = 0;
  }
  // Skipped when the type is unknown or the record belongs inside a group. Items inside their
  // group already returned above, so this catches an item type met outside it.
  return t == nullptr || !t->grupo.empty();
}

void TVerificacaoLinhas::Controle(long n, std::string_view linha) {
  for (std::size_t i = 0; i < linha.size(); ++i) {
    const auto b = static_cast<unsigned char>(linha[i]);
    // Tab is the one control character allowed. Only the first offending character of a line is
    // reported.
    if (b < 0x20 && b != '\t') {
      const int c = static_cast<int>(i) + 1;
      anotador_.Acha(n, c, c, {}, {}, TGravidade::Aviso, "caractere-controle",
                     "caractere de controle (código " + std::to_string(b) + ") na coluna " +
                         std::to_string(c) + "; o XML não o admite dentro de um valor");
      return;
    }
  }
}

void TVerificacaoLinhas::FechaGrupo() {
  if (grupo_ && itensNoGrupo_ == 0)
    anotador_.Acha(linhaGrupo_, 1, 2, {}, {}, TGravidade::Aviso, "grupo-sem-itens",
                   "grupo \"" + std::string(grupo_->tipo) + "\" sem nenhum registro \"" +
                       std::string(grupo_->itens) + "\" logo depois dele");
  grupo_ = nullptr;
}

void TVerificacaoLinhas::SemFim(long ultima) {
  if (!viuFim_)
    anotador_.Acha(
        ultima, 1, 2, {}, {}, TGravidade::Erro, "sem-registro-final",
        "o arquivo termina sem o registro final \"99\"; o comunicador recusa um arquivo incompleto");
}

void TVerificacaoLinhas::SemCabecalho(bool consulta) {
  // Estrutura sets avisouSemCabecalho_ when it reports a record before the header, so the file
  // gets at most one finding of this code.
  if (!viuCabecalho_ && !consulta && !avisouSemCabecalho_)
    anotador_.Acha(
        1, 1, 2, {}, {}, TGravidade::Erro, "sem-cabecalho",
        "o arquivo não tem registro de cabeçalho (01 ou 31): a mensagem enviada não teria conteúdo");
}

void TVerificacaoLinhas::AposFim() {
  if (aposFim_ > 0)
    anotador_.Acha(primeiraAposFim_, 1, 2, {}, {}, TGravidade::Aviso, "linhas-apos-fim",
                   std::to_string(aposFim_) + " linha(s) depois do registro final \"99\" (linha " +
                       std::to_string(linhaFim_) + "): o comunicador não as lê");
}

void TVerificacaoLinhas::Ignorada(long n, std::string_view tipo, const TRegistro* t) {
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
    // Example: " 6" or "6 " becomes "06", which is suggested only when the catalogue knows that
    // type.
    if (digito && traducao::BuscaRegistro(std::string{'0', digito}))
      texto += " (seria \"0" + std::string(1, digito) + "\"?)";
  }
  // The end column is at least 1, so an empty line is still marked at columns 1-1.
  anotador_.Acha(n, 1, std::max(1, static_cast<int>(tipo.size())), {}, {}, TGravidade::Aviso,
                 "linha-ignorada", std::move(texto));
}

void TVerificacaoLinhas::Estrutura(long n, const TRegistro& t, bool item) {
  if (t.familia == TFamilia::Cabecalho) {
    // Only the first header is kept; each later one is an error that points back to it.
    if (viuCabecalho_) {
      anotador_.Acha(n, 1, 2, {}, {}, TGravidade::Erro, "cabecalho-repetido",
                     "segundo registro de cabeçalho; a mensagem admite um só (o primeiro está na linha " +
                         std::to_string(linhaCabecalho_) + ")");
    } else {
      viuCabecalho_ = true;
      linhaCabecalho_ = n;
      cabecalho_ = t.tipo;
    }
    return;
  }
  // Records with no header family are exempt from the order and family checks.
  if (t.cabecalho.empty()) return;
  if (!viuCabecalho_) {
    // Only the first record before the header is reported, but every such record returns here
    // unchecked.
    if (!avisouSemCabecalho_)
      anotador_.Acha(n, 1, 2, {}, {}, TGravidade::Erro, "sem-cabecalho",
                     "registro \"" + std::string(t.tipo) +
                         "\" antes do registro de cabeçalho (01 ou 31): o comunicador para aqui");
    avisouSemCabecalho_ = true;
    return;
  }
  // Items are not compared, since their group was already checked. Any other record's family must
  // match the first header's type.
  if (item || t.cabecalho == cabecalho_) return;
  anotador_.Acha(n, 1, 2, {}, {}, TGravidade::Erro, "outra-familia",
                 "registro \"" + std::string(t.tipo) + "\" de " + std::string(Arquivo(t.cabecalho)) +
                     " num arquivo de " + std::string(Arquivo(cabecalho_)) + " (cabeçalho \"" +
                     std::string(cabecalho_) + "\")");
}

}  // namespace verificacao
