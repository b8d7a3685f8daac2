/*
 * Builds a one-entry ZIP archive with libzip. Escreve writes the archive once with a chosen method
 * and reopens it to read back the entry's sizes, and CriaZipComArquivo uses those sizes to decide
 * whether to write it again stored. Every failure is thrown as ErroArquivo(Compactar) with the
 * library's code and text.
 */
#include "platform/Compactacao.h"

#include <zip.h>

#include "platform/Arquivos.h"

namespace plataforma {
namespace {

[[noreturn]] void Falha(const std::string& caminhoZip, int codigo, const std::string& texto) {
  throw ErroArquivo(OperacaoArquivo::Compactar, caminhoZip, codigo, texto);
}

// Gets the library's text for a bare code, when no open archive exists to ask.
std::string TextoErro(int codigo) {
  zip_error_t e;
  zip_error_init_with_code(&e, codigo);
  std::string texto = zip_error_strerror(&e);
  zip_error_fini(&e);
  return texto;
}

// Returns the entry's size and compressed size as written.
zip_stat_t Escreve(const std::string& caminhoZip, const std::string& arquivo, const std::string& nomeEntrada,
                   zip_int32_t metodo) {
  int erro = 0;
  // ZIP_EXCL makes the open fail on an existing archive, so a rewrite must first remove it.
  zip_t* z = zip_open(caminhoZip.c_str(), ZIP_CREATE | ZIP_EXCL, &erro);
  if (!z) Falha(caminhoZip, erro, TextoErro(erro));
  zip_source_t* fonte = zip_source_file(z, arquivo.c_str(), 0, -1);
  zip_int64_t indice = fonte ? zip_file_add(z, nomeEntrada.c_str(), fonte, ZIP_FL_ENC_GUESS) : -1;
  if (indice < 0) {
    if (fonte) zip_source_free(fonte);
    // Code and text are copied before zip_discard, which frees the archive holding them.
    const int codigo = zip_error_code_zip(zip_get_error(z));
    const std::string texto = zip_strerror(z);
    zip_discard(z);
    Falha(caminhoZip, codigo, texto);
  }
  if (zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), metodo, 0) != 0 || zip_close(z) != 0) {
    const int codigo = zip_error_code_zip(zip_get_error(z));
    const std::string texto = zip_strerror(z);
    zip_discard(z);
    ApagaArquivo(caminhoZip);
    Falha(caminhoZip, codigo, texto);
  }
  // Reopened read-only to take, from entry 0, the sizes as actually written.
  z = zip_open(caminhoZip.c_str(), ZIP_RDONLY, &erro);
  zip_stat_t st;
  zip_stat_init(&st);
  if (!z) Falha(caminhoZip, erro, TextoErro(erro));
  const bool leu = zip_stat_index(z, 0, 0, &st) == 0;
  const int codigo = leu ? 0 : zip_error_code_zip(zip_get_error(z));
  const std::string texto = leu ? "" : zip_strerror(z);
  zip_discard(z);
  if (!leu) Falha(caminhoZip, codigo, texto);
  return st;
}

}  // namespace

void CriaZipComArquivo(const std::string& caminhoZip, const std::string& arquivo,
                       const std::string& nomeEntrada) {
  // The library deflates whatever it is given; incompressible data is stored
  // instead, as PKZIP does.
  const zip_stat_t st = Escreve(caminhoZip, arquivo, nomeEntrada, ZIP_CM_DEFLATE);
  // Example: a 100-byte file deflating to 105 bytes is removed and written again stored; an empty
  // file is always rewritten stored; equal sizes keep deflate.
  if (st.size == 0 || st.comp_size > st.size) {
    ApagaArquivo(caminhoZip);
    Escreve(caminhoZip, arquivo, nomeEntrada, ZIP_CM_STORE);
  }
}

}  // namespace plataforma
