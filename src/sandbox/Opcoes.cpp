/*
 * Turns the command line into TOpcoes. LeOpcoes walks the arguments once, splitting "--name=value"
 * or taking the next argument as the value. It hands each value to a checker that throws
 * std::invalid_argument naming the option: Inteiro for ranged integers, Milissegundos for seconds,
 * Falha and Forma for keywords, LeConta and LeArquivoContas for accounts. The demo account and
 * atrasoEmTodas depend on other settings, so they are fixed only after the loop, and option order
 * does not change them. TextoAjuda returns the usage text.
 */
#include "sandbox/Opcoes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace sandbox {

namespace {

// from_chars takes no leading space or "+", and p != fim refuses trailing text. So "8080" passes,
// while "80x", " 80", "+80" and "-1" are refused, as is any value outside [minimo, maximo].
unsigned long long Inteiro(const std::string& opcao, const std::string& valor, unsigned long long minimo,
                           unsigned long long maximo) {
  unsigned long long n = 0;
  const auto* fim = valor.data() + valor.size();
  const auto [p, erro] = std::from_chars(valor.data(), fim, n);
  if (valor.empty() || erro != std::errc() || p != fim || n < minimo || n > maximo)
    throw std::invalid_argument(opcao + ": número inválido: \"" + valor + "\"");
  return n;
}

// Only digits and "." pass, so "1.5" gives 1500 ms and "0.0004" rounds to 0. An empty value
// becomes -1 and is refused, like any value above a day (86400 s).
long long Milissegundos(const std::string& opcao, const std::string& valor) {
  // strtod accepts forms ("inf", hex) that make no sense here.
  for (char c : valor)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
      throw std::invalid_argument(opcao + ": segundos inválidos: \"" + valor + "\"");
  const double s = valor.empty() ? -1.0 : std::strtod(valor.c_str(), nullptr);
  if (s < 0.0 || s > 86400.0) throw std::invalid_argument(opcao + ": segundos inválidos: \"" + valor + "\"");
  return std::llround(s * 1000.0);
}

// Keywords must match exactly, in lower case.
TModoFalha Falha(const std::string& valor) {
  if (valor == "soap") return TModoFalha::Soap;
  if (valor == "503") return TModoFalha::Http503;
  if (valor == "html") return TModoFalha::Html;
  if (valor == "delay") return TModoFalha::Atraso;
  if (valor == "none") return TModoFalha::Nenhuma;
  throw std::invalid_argument("--fault: modo desconhecido \"" + valor + "\" (soap, 503, html, delay, none)");
}

TFormaAceita Forma(const std::string& valor) {
  if (valor == "json-base64-xml") return TFormaAceita::JsonBase64Xml;
  if (valor == "json-base64-zip") return TFormaAceita::JsonBase64Zip;
  if (valor == "xml") return TFormaAceita::Xml;
  if (valor == "any") return TFormaAceita::Qualquer;
  throw std::invalid_argument("--rest-body: forma desconhecida \"" + valor +
                              "\" (json-base64-xml, json-base64-zip, xml, any)");
}

// A trailing "\r" is dropped so files with Windows line ends read alike. After leading spaces and
// tabs, blank lines and lines starting with "#" are skipped. Accounts are appended to any already
// given.
void LeArquivoContas(const std::string& caminho, std::vector<TConta>& contas) {
  std::ifstream f(caminho);
  if (!f) throw std::invalid_argument("--accounts: não foi possível ler \"" + caminho + "\"");
  std::string linha;
  while (std::getline(f, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const auto inicio = linha.find_first_not_of(" \t");
    if (inicio == std::string::npos || linha[inicio] == '#') continue;
    contas.push_back(LeConta(linha.substr(inicio)));
  }
}

}  // namespace

// LeOpcoes adds it when no account was given.
TConta ContaDemo() {
  return {"demo@farmacia.example", "demo123", "11222333000181"};
}

// The email, up to the first colon, must not be empty (":x" is refused), but the password may be
// ("a@b:" gives an empty one). With "a@b:x:1" the password is "x" and the CNPJ "1".
TConta LeConta(const std::string& texto) {
  const auto primeiro = texto.find(':');
  if (primeiro == std::string::npos || primeiro == 0)
    throw std::invalid_argument("conta inválida (esperado EMAIL:SENHA[:CNPJ])");
  TConta c;
  c.email = texto.substr(0, primeiro);
  const auto ultimo = texto.rfind(':');
  if (ultimo == primeiro) {
    c.senha = texto.substr(primeiro + 1);
  } else {
    c.senha = texto.substr(primeiro + 1, ultimo - primeiro - 1);
    c.cnpj = texto.substr(ultimo + 1);
  }
  return c;
}

TOpcoes LeOpcoes(const std::vector<std::string>& argumentos) {
  TOpcoes o;
  bool atrasoDado = false;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    std::string nome = argumentos[i];
    std::string valor;
    bool temValor = false;
    // The split applies only to names starting with "--", at the first "=". So "--data=a=b" gives
    // the folder "a=b", while a short option such as "-h" is compared whole.
    if (const auto igual = nome.find('='); nome.rfind("--", 0) == 0 && igual != std::string::npos) {
      valor = nome.substr(igual + 1);
      nome.resize(igual);
      temValor = true;
    }
    // Help takes no value and does not stop the loop, so later options are still checked and can
    // still throw.
    if (nome == "--help" || nome == "-h") {
      o.ajuda = true;
      continue;
    }
    // Only the bare flag sets it. "--log-bodies=x" keeps its value and reaches the final else as
    // an unknown option.
    if (nome == "--log-bodies" && !temValor) {
      o.registraCorpos = true;
      continue;
    }
    // The next argument is taken as the value whatever it is, even one starting with "--": "--host
    // --port" sets the host to "--port".
    if (!temValor) {
      if (i + 1 >= argumentos.size()) throw std::invalid_argument(nome + ": falta o valor");
      valor = argumentos[++i];
    }
    if (nome == "--host") {
      if (valor.empty()) throw std::invalid_argument("--host: endereço vazio");
      o.host = valor;
    } else if (nome == "--port") {
      // 0 is allowed, which the help text gives as picking a free port.
      o.porta = static_cast<int>(Inteiro(nome, valor, 0, 65535));
    } else if (nome == "--data") {
      if (valor.empty()) throw std::invalid_argument("--data: pasta vazia");
      o.dados = valor;
    } else if (nome == "--schema") {
      o.schema = valor;
    } else if (nome == "--account") {
      // LeConta's message gets the option name in front.
      try {
        o.contas.push_back(LeConta(valor));
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("--account: " + std::string(e.what()));
      }
    } else if (nome == "--accounts") {
      LeArquivoContas(valor, o.contas);
    } else if (nome == "--fault") {
      o.falha = Falha(valor);
    } else if (nome == "--fault-every") {
      // At least 1, where 1 applies the fault to every call.
      o.cada = static_cast<unsigned long>(Inteiro(nome, valor, 1, 1000000000));
    } else if (nome == "--delay") {
      o.atrasoMs = Milissegundos(nome, valor);
      atrasoDado = true;
    } else if (nome == "--rest-body") {
      o.formaRest = Forma(valor);
    } else if (nome == "--token-lifetime") {
      o.duracaoTokenMs = Milissegundos(nome, valor);
    } else if (nome == "--expired-tokens") {
      o.tokensVencidos = static_cast<unsigned long>(Inteiro(nome, valor, 0, 1000000000));
    } else if (nome == "--max-body") {
      // From 1024 bytes up to 2^31 bytes.
      o.limiteCorpo = static_cast<std::size_t>(Inteiro(nome, valor, 1024, std::size_t{1} << 31));
    } else {
      throw std::invalid_argument("opção desconhecida: " + nome);
    }
  }
  // --account and --accounts add to one list, so the demo account is added only when neither
  // appeared.
  if (o.contas.empty()) o.contas.push_back(ContaDemo());
  // Computed after the loop, so "--delay 5 --fault soap" and "--fault soap --delay 5" agree. With
  // any fault mode set, atrasoEmTodas stays false.
  o.atrasoEmTodas = atrasoDado && o.falha == TModoFalha::Nenhuma;
  return o;
}

// The termination line is chosen at compile time and joined with the raw literals around it, since
// adjacent literals form one string.
std::string TextoAjuda() {
  return R"(Uso: tramaldo-sandbox [opções]

Simula localmente o web service SNGPC da ANVISA (SOAP 1.1, namespace
http://tempuri.org/, operações ValidarUsuario, EnviaArquivoSNGPC e
ConsultaDadosArquivoSNGPC) nos caminhos
  /sngpc/webservice/sngpc.asmx   (homologação)
  /webservice/sngpc.asmx         (produção)
e a descrição do serviço em <caminho>?WSDL; na mesma porta, a API REST
"API SNGPC v1":
  POST /v1/Authentication/GetToken              {"username", "password"}
  POST /v1/FileXml/EnviarArquivoXmlSNGPC        (Authorization: Bearer)
  GET  /v1/FileXml/ConsultaDadosArquivoXml/EMAIL/CNPJ/HASH
com as mesmas contas, verificações e arquivos recebidos: um envio por uma
via pode ser consultado pela outra. Um envio REST é guardado sob o MD5 dos
bytes recebidos (o ZIP ou o XML), que a resposta informa.
Ao iniciar, escreve na saída padrão uma linha por caminho, a primeira sendo
  tramaldo-sandbox: http://HOST:PORTA/sngpc/webservice/sngpc.asmx
e a última a base da API REST. Registra uma linha por chamada na saída de
erros (nunca a senha nem o token).
)"
#ifdef _WIN32
         R"(Termina com Ctrl+C ou Ctrl+Break (status 0).
)"
#else
         R"(Termina com SIGINT ou SIGTERM (status 0).
)"
#endif
         R"(
Opções:
  --host HOST           endereço de escuta (padrão 127.0.0.1)
  --port PORTA          porta TCP (padrão 8080; 0 escolhe uma porta livre)
  --data PASTA          onde guardar os arquivos recebidos, um subdiretório
                        por hash (padrão ./sandbox-dados)
  --schema ARQUIVO      XSD contra o qual validar o envio.xml (por exemplo
                        o sngpc.xsd da ANVISA); sem ele o XML só precisa
                        ser bem formado e ter a raiz certa
  --account EMAIL:SENHA[:CNPJ]
                        conta aceita (repetível); com CNPJ, a conta só pode
                        enviar e consultar arquivos desse CNPJ. Com dois ou
                        mais ":" o último separa o CNPJ; uma senha com ":"
                        se escreve com o campo CNPJ, mesmo vazio.
                        Sem --account nem --accounts vale a conta de
                        demonstração demo@farmacia.example / demo123,
                        CNPJ 11222333000181
  --accounts ARQUIVO    lê contas de um arquivo, uma EMAIL:SENHA[:CNPJ] por
                        linha (linhas vazias e iniciadas por # são ignoradas);
                        evita deixar senhas na linha de comando
  --fault MODO          falha simulada para integradores:
                          soap   HTTP 500 com SOAP Fault
                          503    HTTP 503 Service Unavailable
                          html   HTTP 200 com uma página text/html
                          delay  retém a resposta por --delay segundos
                          none   sem falha (padrão)
  --fault-every N       aplica a falha a cada N-ésima chamada (padrão 1:
                        todas)
  --delay SEGUNDOS      sem --fault, retém cada resposta por SEGUNDOS (um
                        serviço lento); com --fault delay, o atraso da
                        falha (padrão 30); aceita decimais
  --rest-body FORMA     corpo aceito pelo envio REST:
                          json-base64-xml  string JSON com o Base64 do
                                           envio.xml (padrão; o documento
                                           OpenAPI da ANVISA)
                          json-base64-zip  o mesmo do envio.zip
                          xml              o envio.xml como application/xml
                                           (a página da ANVISA)
                          any              qualquer das três
                        as outras formas são recusadas (HTTP 415 ou 400)
  --token-lifetime SEGUNDOS
                        validade de um token (padrão 3600; aceita decimais;
                        0: vencido ao nascer); um token vencido recebe
                        HTTP 401
  --expired-tokens N    os N primeiros tokens emitidos já nascem vencidos
                        (padrão 0), para testar a renovação do cliente
  --max-body BYTES      tamanho máximo do corpo de uma requisição e do
                        envio.xml descompactado (padrão 67108864, 64 MiB)
  --log-bodies          registra também uma linha por corpo de requisição
                        lido até o fim, antes de respondê-lo: "corpo
                        inteiro: N bytes" (diz se um pedido chegou inteiro
                        mesmo quando o cliente cai antes da resposta)
  -h, --help            mostra este texto

Requisições fora do contrato (corpo que não é XML, DTD ou entidades, envelope
errado, operação desconhecida, parâmetro ausente, Base64 inválido, ZIP que não
abre, corpo grande demais) recebem um SOAP Fault (HTTP 500). Na API REST
recebem HTTP 400, 401, 403, 413 ou 415 com um texto; os modos de --fault
valem também para ela (soap: HTTP 500 com um texto).
)";
}

}  // namespace sandbox
