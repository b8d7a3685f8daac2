// The submission package: the message saved, zipped and digested.
#pragma once

#include <string>

#include "translate/Mensagem.h"

namespace submissao {

struct TPacote {
  std::string bytes;  // every byte of "envio.zip"
  std::string hash;   // MD5 of those bytes, 32 upper-case hexadecimal digits
};

// MD5 of the file's whole content as 32 upper-case hexadecimal digits.
std::string CalculaHashArquivo(const std::string& caminho);

// Saves the message as "envio.xml" (and as segundoArgumento + ".XML" when one is
// given), builds "envio.zip" from it and returns the archive with its digest.
TPacote EmpacotaMensagem(traducao::TMensagem& mensagem, const std::string& segundoArgumento);

}  // namespace submissao
