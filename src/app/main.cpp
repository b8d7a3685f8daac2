#include "app/Principal.h"

int main(int argc, char** argv) {
  return ExecutaTramaldo(argc, argv);
}
