/*
 * Opens a ZIP archive held in memory through libzip. Construction refuses the archive when it
 * cannot be opened or fails the consistency check. The object then lists entry names and reads
 * entries with a size cap counted on the bytes actually inflated. The archive handle lives in Impl
 * and is discarded, never written, on destruction.
 */
#include "sandbox/Zip.h"

#include <zip.h>

namespace sandbox {

struct TZipMemoria::Impl {
  zip_t* arquivo = nullptr;
};

TZipMemoria::TZipMemoria(std::string_view bytes) : impl_(std::make_unique<Impl>()) {
  zip_error_t erro;
  zip_error_init(&erro);
  // With freep 0, libzip neither frees nor copies the bytes, which is why they must outlive the
  // object.
  zip_source_t* fonte = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &erro);
  if (fonte != nullptr) {
    impl_->arquivo = zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    // On success the archive owns the source; it is freed here only when opening fails.
    if (impl_->arquivo == nullptr) zip_source_free(fonte);
  }
  if (impl_->arquivo == nullptr) {
    std::string mensagem = zip_error_strerror(&erro);
    zip_error_fini(&erro);
    throw EZipInvalido(mensagem);
  }
  zip_error_fini(&erro);
}

TZipMemoria::~TZipMemoria() {
  if (impl_->arquivo) zip_discard(impl_->arquivo);
}

std::vector<std::string> TZipMemoria::Nomes() const {
  std::vector<std::string> nomes;
  const zip_int64_t n = zip_get_num_entries(impl_->arquivo, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(impl_->arquivo, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    nomes.emplace_back(nome ? nome : "");
  }
  return nomes;
}

std::string TZipMemoria::Le(std::size_t indice, std::size_t limite) const {
  zip_file_t* entrada = zip_fopen_index(impl_->arquivo, indice, 0);
  if (entrada == nullptr) throw EZipInvalido(zip_strerror(impl_->arquivo));
  std::string conteudo;
  char bloco[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(entrada, bloco, sizeof bloco);
    if (n < 0) {
      std::string mensagem = zip_file_strerror(entrada);
      zip_fclose(entrada);
      throw EZipInvalido(mensagem);
    }
    if (n == 0) break;
    // Checked before appending, so the content never exceeds limite. With limite 100000 and 98304
    // bytes already held, a 65536-byte block throws.
    if (conteudo.size() + static_cast<std::size_t>(n) > limite) {
      zip_fclose(entrada);
      throw EZipInvalido("o conteúdo descompactado passa de " + std::to_string(limite) + " bytes");
    }
    conteudo.append(bloco, static_cast<std::size_t>(n));
  }
  zip_fclose(entrada);
  return conteudo;
}

}  // namespace sandbox
