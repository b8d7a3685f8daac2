/*
 * Hands the command line to ExecutaTramaldo and returns its exit status.
 */
#include "app/Principal.h"

int main(int argc, char** argv) {
  return aplicacao::ExecutaTramaldo(argc, argv);
}
