/*
 * Gathers named settings from tramaldo.ini and the environment. LeConfiguracao reads the whole
 * file, DecodificaIni turns its bytes into UTF-8, and LeLinhas splits them into lines, tracks the
 * current section and stores each known name under the caller's spelling with its line number. The
 * first problem found goes into the result's falha instead of stopping the read, and any exception
 * from reading or decoding is turned into one. Environment values are applied last, so they
 * replace the file's.
 */
#include "platform/Configuracao.h"

#include <exception>
#include <utility>

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Texto.h"
#include "platform/Versao.h"

namespace plataforma {
namespace {

constexpr const char* kArquivoIni = "tramaldo.ini";
constexpr std::string_view kSecao = "tramaldo";

// Pairs of bytes form UTF-16 units in the given byte order; an odd count, a lone low surrogate or
// a high surrogate without a low one throws Codificacao.
std::string Utf16ParaUtf8(std::string_view bytes, bool grandeExtremidade, const std::string& caminho) {
  const auto falha = [&] { return EArquivoIni(EArquivoIni::Motivo::Codificacao, caminho, 0); };
  if (bytes.size() % 2 != 0) throw falha();
  const auto unidade = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(grandeExtremidade ? (a << 8) | b : (b << 8) | a);
  };
  std::string texto;
  // Each unit yields at least one UTF-8 byte, so half the input size is a lower bound.
  texto.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char16_t u = unidade(i);
    if (u >= 0xDC00 && u <= 0xDFFF) throw falha();
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate needs a second unit after it; at the last unit there is none.
      if (i + 2 >= bytes.size()) throw falha();
      const char16_t baixa = unidade(i + 2);
      if (baixa < 0xDC00 || baixa > 0xDFFF) throw falha();
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AcrescentaUtf8(texto, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (baixa - 0xDC00));
      i += 2;
      continue;
    }
    AcrescentaUtf8(texto, u);
  }
  return texto;
}

// On the first case-insensitive match, the caller's own spelling is written to canonico, so values
// are keyed the same however the file spells a name.
bool NomeConhecido(const std::vector<std::string_view>& nomes, std::string_view nome, std::string& canonico) {
  for (const std::string_view n : nomes)
    if (IgualSemCaixa(n, nome)) {
      canonico = n;
      return true;
    }
  return false;
}

// The lines of the file where the program reads; records the first problem and
// goes on, so that every readable line counts.
void LeLinhas(std::string_view texto, const std::string& caminho, const std::vector<std::string_view>& nomes,
              bool desconhecidoFalha, TConfiguracaoLida& lida) {
  // Only the first problem is kept; later ones are ignored.
  const auto anota = [&](EArquivoIni::Motivo motivo, std::size_t linha, std::string_view trecho) {
    if (!lida.falha) lida.falha.emplace(motivo, caminho, linha, std::string(trecho));
  };
  bool naSecao = true;  // names before any section count
  std::size_t numero = 0;
  while (!texto.empty()) {
    const auto fim = texto.find('\n');
    const std::string_view linha = Aparado(texto.substr(0, fim));
    // Without a final LF the rest is the last line, and the loop ends.
    texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
    // Every line is counted, blank and comment lines too, so numbers match the file.
    ++numero;
    if (linha.empty() || linha.front() == ';' || linha.front() == '#') continue;
    if (linha.front() == '[') {
      if (linha.size() < 2 || linha.back() != ']') {
        anota(EArquivoIni::Motivo::SecaoAberta, numero, linha);
        naSecao = false;  // whose lines these are is unknown
        continue;
      }
      // A well-formed header turns reading on only for the program's section, compared without
      // case; "[]" gives an empty name and turns it off.
      naSecao = IgualSemCaixa(Aparado(linha.substr(1, linha.size() - 2)), kSecao);
      continue;
    }
    // Another program's section is its own business.
    if (!naSecao) continue;
    const auto igual = linha.find('=');
    // A line without '=', or with nothing before it, has an empty name and is reported as invalid.
    const std::string_view nome = igual == std::string_view::npos ? "" : Aparado(linha.substr(0, igual));
    if (nome.empty()) {
      anota(EArquivoIni::Motivo::LinhaInvalida, numero, linha);
      continue;
    }
    std::string canonico;
    if (!NomeConhecido(nomes, nome, canonico)) {
      if (desconhecidoFalha) anota(EArquivoIni::Motivo::NomeDesconhecido, numero, nome);
      continue;
    }
    // The value is everything after the first '='; one pair of enclosing quotes is removed, so
    // "\"a=b\"" gives a=b, while a lone quote stays.
    std::string_view valor = Aparado(linha.substr(igual + 1));
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"')
      valor = valor.substr(1, valor.size() - 2);
    // A later line of the same name replaces the earlier value and its line number.
    lida.valores[canonico] = TValorConfigurado{std::string(valor), TOrigemConfiguracao::ArquivoIni, numero};
  }
}

// Appended piece by piece: GCC 12 at -O3 takes "literal" + a temporary for an
// overlapping copy and warns.
std::string Descricao(const std::string& caminho, std::size_t linha) {
  std::string texto = "tramaldo.ini: ";
  texto += caminho;
  if (linha) {
    texto += ':';
    texto += std::to_string(linha);
  }
  return texto;
}

}  // namespace

EArquivoIni::EArquivoIni(Motivo motivo, std::string caminho, std::size_t linha, std::string trecho,
                         long codigo, std::string textoSistema)
    : std::runtime_error(Descricao(caminho, linha)),
      motivo_(motivo),
      caminho_(std::move(caminho)),
      linha_(linha),
      trecho_(std::move(trecho)),
      codigo_(codigo),
      textoSistema_(std::move(textoSistema)) {}

std::string CaminhoIni() {
  const std::string executavel = CaminhoExecutavel(nullptr);
  const auto barra = executavel.find_last_of("/\\");
  // Everything up to the last slash or backslash is the folder; with neither, the bare name is
  // returned.
  return barra == std::string::npos ? kArquivoIni : executavel.substr(0, barra + 1) + kArquivoIni;
}

std::string DecodificaIni(std::string_view bytes, const std::string& caminho) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16ParaUtf8(bytes.substr(2), false, caminho);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ParaUtf8(bytes.substr(2), true, caminho);
  if (bytes.starts_with(kMarcaUtf8)) bytes.remove_prefix(kMarcaUtf8.size());
  // UTF-16 saved without its mark would read as a name spelt with NULs.
  if (bytes.find('\0') != std::string_view::npos)
    throw EArquivoIni(EArquivoIni::Motivo::Codificacao, caminho, 0);
  // Notepad saves in the ANSI code page unless told otherwise.
  return Utf8Valido(bytes) ? std::string(bytes) : Cp1252ParaUtf8(bytes);
}

TConfiguracaoLida LeConfiguracao(const std::vector<std::string_view>& nomes, bool desconhecidoFalha,
                                 const std::string& caminhoIni) {
  TConfiguracaoLida lida;
  // An empty path or a missing file leaves the file out, and only the environment is read.
  if (!caminhoIni.empty() && ArquivoExiste(caminhoIni)) {
    try {
      LeLinhas(DecodificaIni(LeArquivoInteiro(caminhoIni), caminhoIni), caminhoIni, nomes, desconhecidoFalha,
               lida);
    } catch (const EArquivoIni& e) {
      // Decoding failures keep their own reason; file errors below become Leitura with the
      // system's code and text.
      lida.falha = e;
    } catch (const EArquivo& e) {
      lida.falha.emplace(EArquivoIni::Motivo::Leitura, caminhoIni, 0, "", e.Codigo(), e.TextoSistema());
    } catch (const std::exception& e) {
      lida.falha.emplace(EArquivoIni::Motivo::Leitura, caminhoIni, 0, "", 0, e.what());
    }
  }
  // Looked up by the name exactly as given; an empty variable does not replace the file's value.
  for (const std::string_view nome : nomes) {
    std::string valor = VariavelAmbiente(std::string(nome).c_str());
    if (!valor.empty()) lida.valores[std::string(nome)] = TValorConfigurado{std::move(valor)};
  }
  return lida;
}

}  // namespace plataforma
