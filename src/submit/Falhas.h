// The sentences for the failures the platform reports as facts while a message
// is packed and sent: the same words on every system.
#pragma once

#include <cstddef>
#include <string>

namespace plataforma {
class ECompactacao;
class ETransporte;
class EXml;
}  // namespace plataforma

namespace submissao {

// The transport's own text, or the answer cap (`limiteResposta` bytes) in the
// program's words.
std::string DescreveTransporte(const plataforma::ETransporte& e, std::size_t limiteResposta);
// The same, saying so when the call's overall deadline of `prazoSegundos` ran out.
std::string DescreveTransporte(const plataforma::ETransporte& e, std::size_t limiteResposta,
                               long prazoSegundos);
// Where a call without a whole answer stopped, as the status record names it:
// "conexao", "envio" or "resposta".
std::string EtapaDaFalha(const plataforma::ETransporte& e);
// About an answer or a service description received.
std::string DescreveXml(const plataforma::EXml& e);
std::string DescreveCompactacao(const plataforma::ECompactacao& e);

}  // namespace submissao
