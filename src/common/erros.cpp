/*
 * Turns failures into the text and box the user sees, and lets a writer put that box off.
 * MensagemErro picks text and style from the wording of the description; Trata_Erro shows the box
 * and hands back the answer. While an ErrosAdiados is active on the thread, Trata_Erro stores the
 * failure there and answers Cancel, and relata later ends the collector and reports what it held.
 * The answer and the counter belong to the caller and carry the retry state from one call to the
 * next.
 */
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/caixa.h"
#include "platform/db/erro.h"
#include "platform/report/erro.h"

#include <QRegularExpression>
#include <utility>

namespace rq {

QString DescricaoFalha(const std::exception &e)
{
    if (auto *d = dynamic_cast<const db::Error *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

bool EhRecusa(const std::exception &e)
{
    // Database and report errors are ruled out by type, so that what remains is a refusal whose
    // own text can be shown as it is.
    return dynamic_cast<const std::runtime_error *>(&e) && !dynamic_cast<const db::Error *>(&e) &&
           !dynamic_cast<const rpt::Erro *>(&e);
}

bool MostraRecusa(const std::exception &e, int estilo, const QString &titulo)
{
    if (!EhRecusa(e))
        return false;
    caixa::MsgBox(QString::fromUtf8(e.what()), estilo, titulo);
    return true;
}

// Finds the quoted name after "machine" or "máquina". The opening quote must come less than 40
// characters after the start of that word, and the closing one within the next 40, so a quote
// further on is not taken for the name. The quotes stay in the result: "machine 'PC01'" gives
// "'PC01'", and "()" stands for no name found.
QString NomeMaquinaErro(const QString &descricao)
{
    int pos = descricao.indexOf("machine", 0, Qt::CaseSensitive);
    if (pos < 0)
        pos = descricao.indexOf(QString::fromUtf8("máquina"), 0, Qt::CaseSensitive);
    if (pos < 0)
        return "()";
    int a1 = descricao.indexOf('\'', pos);
    if (a1 < 0 || a1 >= pos + 40)
        return "()";
    int a2 = descricao.indexOf('\'', a1 + 1);
    if (a2 < 0 || a2 >= a1 + 1 + 40)
        return "()";
    return descricao.mid(a1, a2 - a1 + 1).trimmed();
}

namespace {
// The quoted text right after `antes` in a driver's description ('' kept),
// empty when there is none.
QString citadoApos(const QString &descricao, const QString &antes)
{
    // The quote must follow `antes` at once. The result keeps both quotes, so an empty name has
    // length 2, which is why MensagemErro tests for more than 2.
    const int p = descricao.indexOf(antes);
    if (p < 0 || p + antes.size() >= descricao.size() || descricao.at(p + antes.size()) != '\'')
        return {};
    const int fim = descricao.indexOf('\'', p + antes.size() + 1);
    return fim < 0 ? QString() : descricao.mid(p + antes.size(), fim - p - antes.size() + 1);
}
} // namespace

QString MensagemErro(const QString &descricao, int linha, int *estilo)
{
    // The capitals serve the matching alone; names are cut from `descricao`, which keeps their
    // case. The first branch that matches wins, so the order of the tests matters.
    const QString u = descricao.toUpper();
    QString texto;
    int st = caixa::RepetirCancelar;
    if (u.startsWith("COULD NOT UPDATE; CURRENTLY LOCKED BY USER")) {
        // The holder is not always known (a lost connection, a wait on a row
        // another workstation has not committed yet): the clerk is told so.
        const QString maquina = NomeMaquinaErro(descricao);
        // A row hold names its holder's operator and window too; the
        // clerk's own other window is told it is its own.
        const QString operador = citadoApos(descricao, "Holder: operator ");
        const QString janela = citadoApos(descricao, ", window ");
        if (descricao.contains("in another window of this workstation")) {
            texto = QString::fromUtf8("Você esta tentando gravar/editar um registro bloqueado em outra janela desta estação") +
                    (janela.size() <= 2 ? QString() : " (" + janela + ")") + ".";
        } else {
            // "()" means that no name was found and "''" that the name was empty; both get the
            // text without a machine.
            texto = maquina == "()" || maquina == "''"
                        ? QString::fromUtf8("Você esta tentando gravar/editar um registro bloqueado em outra estação.")
                        : QString::fromUtf8("Você esta tentando gravar/editar um registro bloqueado na máquina ") + maquina +
                              ".";
            if (operador.size() > 2)
                texto += QString::fromUtf8(" Operador: ") + operador + ".";
            if (janela.size() > 2)
                texto += QString::fromUtf8(" Janela: ") + janela + ".";
            // Another machine's hold outlives a workstation switched off.
            static const QRegularExpression livre(QStringLiteral(" Free in (\\d+) s if that workstation is gone\\."));
            if (const QRegularExpressionMatch m = livre.match(descricao); m.hasMatch())
                texto += QString::fromUtf8(" Se aquela estação foi desligada, o registro fica livre em %1 segundo(s).")
                             .arg(m.captured(1));
        }
    } else if (u.startsWith("YOU ATTEMPTED TO OPEN A DATABASE THAT IS ALREADY OPENED EXCLUSIVELY BY USER")) {
        texto = QString::fromUtf8("Você esta tentando abrir um banco de dados em modo exclusivo, estando este aberto na máquina ") + NomeMaquinaErro(descricao) + ".";
    } else if (u.startsWith("THE CHANGES YOU REQUESTED TO THE TABLE WERE NOT SUCCESSFUL BECAUSE THEY WOULD CREATE DUPLICATE VALUES IN THE INDEX")) {
        texto = QString::fromUtf8("Você esta tentando inserir dados em duplicidade.");
    } else if (u.contains("UNRECOGNIZED DATABASE FORMAT")) {
        st = caixa::Critico;
        texto = QString::fromUtf8("Formato do banco de dados não reconhecido. O arquivo pode estar DANIFICADO. Tente efetuar um backup e se não corrigir o problema, entre em contato.");
    } else if (u.contains("INVALID USE OF NULL")) {
        st = caixa::Critico;
        texto = QString::fromUtf8("Valor nulo inválido. Tente efetuar um backup e se não corrigir o problema, entre em contato.");
    } else if (u.contains("TYPE MISMATCH")) {
        // The prefix tested below is 15 characters long, and mid(15) leaves what the reader wrote
        // after it.
        st = caixa::Critico;
        // A reader that knows where the value came from names it: the file is
        // to be mended, not the database.
        texto = descricao.startsWith("Type mismatch: ")
                    ? descricao.mid(15)
                    : QString::fromUtf8("Tipo de dado inválido. Tente efetuar um backup e se não corrigir o problema, entre em contato.");
    } else if (descricao.startsWith(QString::fromUtf8("Era esperada a coluna "))) {
        // A missing column stays missing: Retry would only ask again.
        st = caixa::Critico;
        texto = descricao;
    } else if (u.contains("OUT OF MEMORY")) {
        st = caixa::Critico;
        texto = QString::fromUtf8("Estouro de memória ou espaço insuficiente em disco. Faça uma limpeza, eliminando alguns arquivos desnecessários na máquina e se não corrigir o problema, entre em contato.");
    } else if (u.contains("UNEXPECTED ERROR")) {
        st = caixa::Critico;
        texto = "Erro inesperado. Entre em contato.";
    } else if (linha < 1) {
        // Without a positive line number the description stands alone.
        texto = descricao;
    } else {
        texto = QString(" Linha do Erro: %1\r\n\r\n").arg(linha) + descricao;
    }
    if (estilo)
        *estilo = st;
    return QString::fromUtf8("ATENÇÃO...! ") + "\r\n\r\n" + texto;
}

namespace {
// One chain per thread: writers of two workstations on two threads of one
// process keep their failures apart.
thread_local ErrosAdiados *gAdiados = nullptr;
} // namespace

// The collector active before is remembered, so scopes can be nested and the newest one takes the
// failures.
ErrosAdiados::ErrosAdiados() : anterior_(gAdiados) { gAdiados = this; }

ErrosAdiados::~ErrosAdiados() { encerra(); }

bool ErrosAdiados::ativo() { return gAdiados != nullptr; }

// Can be called again without effect, which lets the destructor run after relata has already ended
// the collector. The earlier collector is put back only if this one is still the current one.
void ErrosAdiados::encerra()
{
    if (!ativo_)
        return;
    ativo_ = false;
    if (gAdiados == this)
        gAdiados = anterior_;
}

bool ErrosAdiados::relata(int &resposta, int &contador)
{
    // Must come before Trata_Erro, which would otherwise store the failure in this same collector
    // and show nothing. With an outer collector active, the failure passes to that one and the
    // answer is Cancel.
    encerra();
    // Taking the flag also clears it, so a second call reports nothing.
    if (!std::exchange(houve_, false))
        return false;
    // Clears an earlier Retry, which would make Trata_Erro return without a box.
    resposta = 0;
    Trata_Erro(resposta, contador, descricao_, linha_);
    if (resposta != caixa::Retry)
        return false;
    // Trata_Erro has set the counter to 0 on showing the box, so the caller's new attempt starts
    // at 1.
    ++contador;
    return true;
}

void Trata_Erro(int &resposta, int &contador, const QString &descricao, int linha)
{
    if (gAdiados) {
        // The first failure is kept and later ones are dropped, as they may only follow from it.
        if (!gAdiados->houve_) {
            gAdiados->houve_ = true;
            gAdiados->descricao_ = descricao;
            gAdiados->linha_ = linha;
        }
        // Cancel makes a caller that loops on Retry give up instead of waiting for a box that is
        // put off.
        resposta = caixa::Cancel;
        return;
    }
    // After a Retry, further failures return silently with the answer still Retry, until the
    // counter stands at exactly 20; then the user is asked again. The counter is not raised here,
    // so the caller must step it by one per attempt.
    if (resposta == caixa::Retry && contador != 20)
        return;
    caixa::Beep();
    caixa::Beep();
    contador = 0;
    int estilo = 0;
    QString msg = MensagemErro(descricao, linha, &estilo);
    resposta = caixa::MsgBox(msg, estilo, "Controle de Dados");
}

} // namespace rq
