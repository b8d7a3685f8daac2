// The digests of whole texts and files, on each port's continuous digest.
#include "platform/Resumo.h"

#include "platform/Arquivos.h"

namespace plataforma {

std::string Md5Hex(std::string_view dados) {
  TMd5Continuo c;
  c.Acrescenta(dados);
  return c.Hex();
}

std::string Md5HexArquivo(const std::string& caminho) {
  TMd5Continuo c;
  LeEmBlocos(caminho, [&](std::string_view bloco) { c.Acrescenta(bloco); });
  return c.Hex();
}

}  // namespace plataforma
