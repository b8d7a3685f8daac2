// The running process and others, by their system identifier.
#pragma once

namespace plataforma {

long IdentificadorProcesso();
// Whether a process of that identifier exists now (it may be another user's).
bool ProcessoAtivo(long identificador);

}  // namespace plataforma
