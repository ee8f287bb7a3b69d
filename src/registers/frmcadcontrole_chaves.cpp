/*
 * Turns stored settings and parameter columns into the text a control shows, and that text back
 * into what is stored, driven by constant tables built on first use. For a switch, chave() finds
 * the row by control name, exibe() applies its reading rule and armazena() its writing rule;
 * coluna(), exibeColuna() and armazenaColuna() do the same for the parameter row. The two
 * directions must stay matched row by row, or a value would change merely by being loaded and
 * saved. Nothing here reads or writes the store or touches a widget. The legend functions only
 * look up and parse colours.
 */
#include "registers/frmcadcontrole_chaves.h"
#include "common/utf8.h"

#include <QRegularExpression>
#include <stdexcept>

namespace rq::controle {

namespace {

// Built during static initialisation, and the tables below copy it. They must not be asked for
// first from another file's static initialiser, which could run before this text exists.
const QString kNao = u("NÃO");

// Position carries meaning in both lists: exibe() takes item 0 as yes and item 1 as no. The
// spelling matters too, because items are matched with case and the Aparado rule stores the whole
// text, so swapping one list for the other changes what is written to the key.
QStringList simNao() { return {"Sim", u("Não")}; }
QStringList SIMNAO() { return {"SIM", kNao}; }

// The return fills Chave by position, so the arguments must follow the order of its fields. The
// last two are both bool, and exchanging them would still compile.
Chave k(const char *tela, int indice, const char *controle, QStringList itens, Leitura l, Gravacao g,
        const QString &vazio, const char *rotulo, bool editavel = false, bool contas = false)
{
    return {tela, indice, controle, std::move(itens), l, g, vazio, u(rotulo), editavel, contas};
}

// As with k(), the order follows the struct's fields. For a Lista column, itens and codigos are
// paired by index and need the same length.
Coluna col(const char *coluna, const char *controle, const char *auditoria, Forma forma, int largura = 0,
           const QString &padrao = {}, const QStringList &itens = {}, const QStringList &codigos = {}, int maximo = 0)
{
    return {coluna, controle, auditoria, forma, largura, padrao, itens, codigos, maximo};
}

// Removes trailing spaces only: "AB  " becomes "AB", while leading blanks and tabs stay.
QString semBrancosFinais(QString s)
{
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

} // namespace

const QVector<Chave> &chaves()
{
    using L = Leitura;
    using G = Gravacao;
    // Reading and writing rules go in pairs: LetraS expects the "S" or "N" that PrimeiraLetra
    // leaves, while Sim and Padrao expect the full text that Aparado leaves. Rows read by LetraS,
    // Sim, SemCaixa or Autenticacao need two items, since exibe() indexes them unchecked. Screen
    // and number alone do not identify a row, as ("CONTROLE", 8) occurs twice and only contas
    // tells the two apart.
    static const QVector<Chave> t = {
        k("CONTROLE", 1, "cmbReqRemoto", simNao(), L::LetraS, G::PrimeiraLetra, u("Não"), ""),
        k("CONTROLE", 2, "txtServidor_reqRemoto", {}, L::Texto, G::Literal, "", ""),
        k("CONTROLE", 3, "txtNomeBase_ReqRemoto", {}, L::Texto, G::Literal, "", ""),
        k("CONTROLE", 4, "txtUID_reqRemoto", {}, L::Texto, G::Literal, "", ""),
        k("CONTROLE", 5, "txtPWD_ReqRemoto", {}, L::Texto, G::Literal, "", ""),
        k("CONTROLE", 6, "txtConfirmePWD_ReqManual", {}, L::Texto, G::Literal, "", ""),
        k("CONTROLE", 7, "CmbTrusted_conn", {"SQL Server Authentication", "Windows Authentication"}, L::Autenticacao,
          G::Autenticacao, "Windows Authentication", ""),
        k("CONTROLE", 8, "chkImprimirOS", {}, L::Marca, G::Marca, "N", ""),
        k("CONTROLE", 9, "cmbReqAgrupadoCobrarNoPrincipal", simNao(), L::LetraS, G::PrimeiraLetra, u("Não"),
          "Cobrar requerimento principal"),
        k("CONTROLE", 10, "cmbReqAgrupadoExecutarOrdem", simNao(), L::LetraS, G::PrimeiraLetra, u("Não"),
          "Executar OS na ordem definida"),
        k("CONTROLE", 11, "CmbExcluirReqPermissao", SIMNAO(), L::LetraS, G::PrimeiraLetra, kNao,
          "Excluir Req Permissão"),
        k("CONTROLE", 12, "cmdAguardaAutorizacaoOrdemExec", simNao(), L::LetraS, G::PrimeiraLetra, u("Não"),
          "Aguardar aut ordem de execução"),
        k("CONTROLE", 13, "cmbObsContaOS", SIMNAO(), L::LetraS, G::PrimeiraLetra, kNao,
          "Exibir na OS obs conta ligação"),
        k("CONTROLE", 14, "CmbAlteraNaturezaReqOS", simNao(), L::LetraS, G::PrimeiraLetra, u("Não"),
          "Altera Natureza Req/OS"),
        k("CONTROLE", 15, "cmbModifEndReqEndServ", SIMNAO(), L::NaoOuValor, G::Aparado, kNao,
          "Mod end serv ao mod end req"),
        k("CONTROLE", 16, "cmbEnvioOrcamentoDivideNatureza", SIMNAO(), L::NaoOuValor, G::Aparado, kNao,
          "Enviar pré-orç 1 baixa de OS"),
        k("CONTROLE", 25, "cmbOSForaPrazo", {u("PADRÃO"), "O.S"}, L::Padrao, G::Aparado, u("PADRÃO"),
          "Filtro fora de prazo"),
        k("CONTROLE", 26, "cmbManterData", SIMNAO(), L::Padrao, G::Aparado, kNao, "Manter Data após atualizar OS"),
        k("CONTROLE", 27, "cmbLiberarVistoria", SIMNAO(), L::Padrao, G::Aparado, kNao, "Liberar vistoria tela monitor"),
        k("CONTROLE", 28, "cmbTempOS", SIMNAO(), L::Maiuscula, G::Aparado, kNao, "Utilizar temp original imp OS"),
        k("CONTROLE", 29, "cmbBloqueiaAlteracaoHD", SIMNAO(), L::Padrao, G::Aparado, kNao,
          "Bloqueia alt hidrômeto baixa"),
        k("CONTROLE", 30, "cmbObrigarHora", SIMNAO(), L::Padrao, G::Aparado, "SIM", "Preench obrigat Horas Baixa OS"),
        k("CONTROLE", 31, "cmb_foraPrazo_aposPag", SIMNAO(), L::Sim, G::Aparado, kNao,
          "Req fora de prazo só apos pgto"),
        k("CONTROLE", 32, "cmb_conhotoVist", SIMNAO(), L::Sim, G::Aparado, kNao, "OS vist. com canhoto client"),
        k("CONTROLE", 33, "cmbBaixaOSComEnter", SIMNAO(), L::NaoOuValor, G::AparadoOuNao, kNao,
          "Transição de campos na baixa de OS pela tecla ENTER"),
        k("CONTROLE", 34, "cmbDesativarBuscaLatLong", SIMNAO(), L::NaoOuValor, G::AparadoOuNao, kNao,
          "Desabilitar Lng/Lat API Google"),
        k("CONTROLE", 35, "cmbGrupoPorOp", SIMNAO(), L::NaoOuValor, G::AparadoOuNao, kNao, "Operador por Grupo"),
        k("CONTROLE", 36, "cmbIgnoraResiduoHD", SIMNAO(), L::Padrao, G::Aparado, kNao, "Ignora Resíduo HD"),
        k("CONTROLE", 50, "cmbLiberarOSVistoriaBaixa", SIMNAO(), L::NaoOuValor, G::AparadoOuNao, kNao,
          "Lib vistoria na baixa OS"),
        k("CONTROLE_MONITORAMENTO", 1, "cmbExibeTextoVistoriaReq", SIMNAO(), L::LetraS, G::PrimeiraLetra, kNao,
          "Exibe text Vistoria tela monit"),
        k("LiberaOSPrimeiraVia", 1, "cmbLiberarOSPrimeiraVia", SIMNAO(), L::NaoOuValor, G::AparadoOuNao, kNao,
          "Lib impressão da primeira via de OS via ADM", true),
        k("ExibLigAnt", 1, "cmbExibLigAnt", simNao(), L::SemCaixa, G::Aparado, u("Não"), "Exibe Cod Ligacao Antigo",
          true),
        // The accounts system's own switch 8 (not the remote printing key 8
        // above): the consultation and the panel read it as the release of a
        // paid request's work order.
        k("CONTROLE", 8, "cmbLiberaOSContaPaga", SIMNAO(), L::Sim, G::Aparado, kNao, "Liberar OS com conta paga",
          false, true),
    };
    return t;
}

// The match is exact, including case, and the names mix "Cmb" and "cmb" prefixes. The reference
// points into the static table, so it stays valid after the call.
const Chave &chave(const QString &controle)
{
    for (const Chave &c : chaves())
        if (c.controle == controle)
            return c;
    throw std::out_of_range(("no switch edited by " + controle).toStdString());
}

// This list, remotos() and grupoFinal() together name each row of chaves() exactly once. A new
// switch needs a place in one of the three and in ordemGravacao() as well; nothing here adds it
// automatically.
const QStringList &grupoInicial()
{
    static const QStringList l = {"CmbExcluirReqPermissao", "cmbExibeTextoVistoriaReq", "cmb_conhotoVist",
                                  "cmbReqAgrupadoCobrarNoPrincipal", "cmbReqAgrupadoExecutarOrdem",
                                  "cmdAguardaAutorizacaoOrdemExec", "cmbObsContaOS", "CmbAlteraNaturezaReqOS",
                                  "cmbModifEndReqEndServ", "cmbBaixaOSComEnter", "cmbDesativarBuscaLatLong",
                                  "cmbLiberarOSVistoriaBaixa", "cmbLiberarOSPrimeiraVia", "cmbGrupoPorOp",
                                  "cmbEnvioOrcamentoDivideNatureza"};
    return l;
}

const QStringList &remotos()
{
    // Runs in key order, 1 to 8, and ordemGravacao() splices it in whole, so reordering it also
    // reorders the save.
    static const QStringList l = {"cmbReqRemoto",     "txtServidor_reqRemoto",    "txtNomeBase_ReqRemoto",
                                  "txtUID_reqRemoto", "txtPWD_ReqRemoto",         "txtConfirmePWD_ReqManual",
                                  "CmbTrusted_conn",  "chkImprimirOS"};
    return l;
}

const QStringList &grupoFinal()
{
    static const QStringList l = {"cmbOSForaPrazo",         "cmbManterData",  "cmbLiberarVistoria",
                                  "cmbTempOS",              "cmbBloqueiaAlteracaoHD", "cmbObrigarHora",
                                  "cmb_foraPrazo_aposPag",  "cmbIgnoraResiduoHD", "cmbExibLigAnt",
                                  "cmbLiberaOSContaPaga"};
    return l;
}

const QStringList &ordemGravacao()
{
    // Holds the same names as the three groups, each once, in a different sequence. A name without
    // a row in chaves() would make chave() throw.
    static const QStringList l = QStringList{"CmbExcluirReqPermissao", "cmbExibeTextoVistoriaReq"} + remotos() +
                                 QStringList{"cmbReqAgrupadoCobrarNoPrincipal",
                                             "cmbReqAgrupadoExecutarOrdem",
                                             "cmdAguardaAutorizacaoOrdemExec",
                                             "cmbObsContaOS",
                                             "CmbAlteraNaturezaReqOS",
                                             "cmbModifEndReqEndServ",
                                             "cmbEnvioOrcamentoDivideNatureza",
                                             "cmbOSForaPrazo",
                                             "cmbManterData",
                                             "cmbLiberarVistoria",
                                             "cmbTempOS",
                                             "cmbBloqueiaAlteracaoHD",
                                             "cmbObrigarHora",
                                             "cmb_foraPrazo_aposPag",
                                             "cmb_conhotoVist",
                                             "cmbBaixaOSComEnter",
                                             "cmbDesativarBuscaLatLong",
                                             "cmbLiberarOSVistoriaBaixa",
                                             "cmbLiberarOSPrimeiraVia",
                                             "cmbGrupoPorOp",
                                             "cmbIgnoraResiduoHD",
                                             "cmbExibLigAnt",
                                             "cmbLiberaOSContaPaga"};
    return l;
}

QString exibe(const Chave &k, const QString &armazenado)
{
    // A list that does not take typed text shows only its own items.
    auto item = [&](const QString &t, const QString &senao) {
        // For a list without typing, a stored text that is not exactly one of the items is
        // replaced by the fallback. With editavel set, whatever was stored is shown.
        return k.editavel || k.itens.contains(t) ? t : senao;
    };
    switch (k.leitura) {
    case Leitura::Texto:
        return armazenado;
    case Leitura::LetraS:
        // An exact test: "s", "SIM" and an empty key all show the second item. The row's vazio is
        // not consulted here, nor for Sim.
        return armazenado == "S" ? k.itens[0] : k.itens[1];
    case Leitura::Sim:
        return armazenado == "SIM" ? k.itens[0] : k.itens[1];
    case Leitura::NaoOuValor: {
        // Blank and unrecognised values both end as "NÃO". The item match keeps case, so a stored
        // "sim" also shows "NÃO" unless the list is editable.
        const QString t = armazenado.trimmed();
        return t.isEmpty() ? kNao : item(t, kNao);
    }
    case Leitura::Padrao:
        // The value is not trimmed: "SIM " matches no item and shows nothing, whereas an empty key
        // shows the default, which is "SIM" for cmbObrigarHora.
        return item(armazenado.isEmpty() ? k.vazio : armazenado, QString());
    case Leitura::Maiuscula: {
        const QString t = armazenado.trimmed().toUpper();
        return item(t.isEmpty() ? k.vazio : t, QString());
    }
    case Leitura::SemCaixa: {
        const QString t = armazenado.isEmpty() ? k.vazio : armazenado;
        // Returns the list's own spelling, so a stored "SIM" shows as "Sim" and the next save
        // writes "Sim". Text matching neither word goes through item(), which keeps it for an
        // editable list.
        if (t.compare("SIM", Qt::CaseInsensitive) == 0)
            return k.itens[0];
        if (t.compare(kNao, Qt::CaseInsensitive) == 0)
            return k.itens[1];
        return item(t, QString());
    }
    case Leitura::Autenticacao:
        // Only the exact text "False" selects the first item; an empty key shows "Windows
        // Authentication".
        return armazenado == "False" ? k.itens[0] : k.itens[1];
    case Leitura::Marca:
        return armazenado == "S" ? "S" : "N";
    }
    return {};
}

QString armazena(const Chave &k, const QString &texto)
{
    switch (k.gravacao) {
    case Gravacao::Literal:
        return texto;
    case Gravacao::PrimeiraLetra:
        // Both "Não" and "NÃO" give "N". An empty text stays empty, which LetraS then shows as the
        // second item.
        return texto.left(1).toUpper();
    case Gravacao::Aparado:
        // A list with nothing selected stores an empty text. Under Padrao or Maiuscula the next
        // load then shows the row's default.
        return texto.trimmed();
    case Gravacao::AparadoOuNao:
        return texto.trimmed().isEmpty() ? kNao : texto.trimmed();
    case Gravacao::Autenticacao:
        // Compares with the item's full text, so rewording the item in the table carries through
        // here, but any other text, even an empty one, is stored as "True".
        return texto == k.itens[0] ? "False" : "True";
    case Gravacao::Marca:
        return texto == "S" ? "S" : "N";
    }
    return {};
}

// The same function supplies the item in colunas(), so a comparison with the list's text cannot
// drift from the wording shown.
QString divideNaturezaUmaOS() { return u("Sim 2 - atualiza CC após UMA OS baixada"); }

bool remotoLigado(const QString &textoLista) { return textoLista.toUpper() == "SIM"; }

bool cidadeTemporariaOriginal(const QString &cidade, const QString &lista)
{
    // A blank city has to be ruled out first: a setting such as "A;;B" or one ending in ";" splits
    // into an empty piece that would otherwise match it.
    const QString c = cidade.trimmed().toUpper();
    if (c.isEmpty())
        return false;
    for (const QString &item : lista.split(';'))
        if (item.trimmed().toUpper() == c)
            return true;
    return false;
}

// ---- colour legend ----

const QVector<Cor> &paleta()
{
    // Position 0 is what indicePaleta() falls back to, so the first entry must remain the one
    // meant for unknown colours. The numbers are compared as text, so their spelling counts.
    static const QVector<Cor> p = {
        {"Azul", "&HFFC0C0"},         {"Azul Claro", "&HFFFFC0"},  {"Amarelo", "&H80FFFF"},
        {"Amarelo Escuro", "&H8080"}, {"Cinza", "&HC0C0C0"},       {"Laranja", "&H80FF"},
        {"Marron Escuro", "&H80"},    {"Rosa Claro", "&HC0C0FF"},  {"Roxo Escuro", "&H800080"},
        {u("Salmão"), "&H8080FF"},    {"Verde Claro", "&HC0FFC0"}, {"Verde Escuro", "&HC000"},
    };
    return p;
}

const QVector<LinhaLegenda> &legenda()
{
    // Each default is spelled exactly as in paleta(), which lets indicePaleta() find it; an equal
    // number written another way would fall back to entry 0.
    static const QVector<LinhaLegenda> l = {
        {17, u("Aguardando pagto/liberação"), "&HFFC0C0"}, {18, u("Aguardando geração da OS"), "&H80FFFF"},
        {19, "OS liberadas", "&HC0FFC0"},                  {20, "OS fora prazo", "&H8080FF"},
        {21, "OS indeferida", "&HC0C0FF"},                 {22, "Agendada", "&H800080"},
        {23, "Arq.OS", "&H80"},                            {24, "Prorrogada", "&HC000"},
    };
    return l;
}

std::optional<QColor> corDeTexto(const QString &texto)
{
    QString t = texto.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith("&H", Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.endsWith('&')) // a long literal's mark
            t.chop(1);
        v = t.toLongLong(&ok, 16);
    } else {
        v = t.toLongLong(&ok, 10);
    }
    // Parsing in 64 bits lets an oversized number such as "&HFF000000" arrive as a large positive
    // value and be refused here, not wrap round.
    if (!ok || t.isEmpty() || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    // The lowest byte is red. "&H80FF" gives red 255, green 128 and blue 0, an orange.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Compares text, not colour: "33023" is the same number as "&H80FF" but is not found. A result of
// 0 therefore means either the first entry or no match.
int indicePaleta(const QString &texto)
{
    for (int i = 0; i < paleta().size(); ++i)
        if (paleta()[i].valor == texto)
            return i;
    return 0;
}

// ---- the parameter row ----

const QVector<Coluna> &colunas()
{
    const QStringList sn = simNao();
    const QStringList codSN = {"S", "N"};
    // Items and codes pair by position, so for OS_divide_natureza the second item stores "X". The
    // last pair is also the fallback in both directions, which is why "Não" with "N" closes each
    // list.
    static const QVector<Coluna> c = {
        col("Data_ult_fech_Requerimento", "mskdata_ult_fech_Requerimento", "data_ult_fech_Requerimento", Forma::MesAno),
        col("data_proc_requerimento", "mskdata_proc_Requerimento", "data_proc_requerimento", Forma::Data),
        col("dias_venc", "MskDias_venc", "dias_venc", Forma::Numero, 2),
        col("data_implant_Requerimento", "MskData_Implant_Requerimento", "data_implant_Requerimento", Forma::Data),
        col("tipo_autarquia", "txttipo_autarquia", "tipo_autarquia", Forma::Texto, 1),
        col("ident_empresa", "txtident_empresa", "ident_empresa", Forma::Texto, 4),
        col("TimeOut", "txtTimeOut", "TimeOut", Forma::Numero, 5, {}, {}, {}, kMaxTimeOut),
        col("Tipo_Rota_Leit", "txttipo_rota_leit", "tipo_rota_leit", Forma::Padrao, 1, "1"),
        col("nivel_integ_sist", "TxtNivel_Integ_Sist", "nivel_integ_sist", Forma::Padrao, 1, "0"),
        col("SugestaoMapaCad", "CmbSugestaoMapaCad", "SugestaoMapaCad", Forma::Lista, 0, {}, sn, codSN),
        col("imp_cod_barra", "cmbImp_Cod_barra", "imp_cod_barra", Forma::Lista, 0, {}, sn, codSN),
        col("OpcAuto_OS", "CmbOpcAuto_OS", "OpcAuto_OS", Forma::Lista, 0, {}, sn, codSN),
        col("OS_divide_natureza", "CmbOS_divide_natureza", "OS_divide_natureza", Forma::Lista, 0, {},
         {u("Sim 1 - atualiza CC após TODAS as OS baixadas"), divideNaturezaUmaOS(), u("Não")}, {"S", "X", "N"}),
        col("os_form_grande", "CmbOS_form_grande", "os_form_grande", Forma::Lista, 0, {}, {"Sim", "Sim - 3", u("Não")},
         {"S", "3", "N"}),
        col("obs_pedidoLig", "txtobs_PedidoLig", "obs_pedidoLig", Forma::Nota, 500),
        col("Obs_PedidoLig_Conta", "TxtObs_PedidoLig_Conta", "Obs_PedidoLig_Conta", Forma::Nota, 150),
    };
    return c;
}

// Accepts either name: the column's without regard to case, the control's exactly.
const Coluna &coluna(const QString &nome)
{
    for (const Coluna &c : colunas())
        if (c.coluna.compare(nome, Qt::CaseInsensitive) == 0 || c.controle == nome)
            return c;
    throw std::out_of_range(("no parameter column " + nome).toStdString());
}

// An untouched "__/__/____" comes out empty, while "05/2024" gives "052024".
QString semMascara(const QString &caixa)
{
    QString s = caixa;
    s.remove('/').remove('_').remove(' ');
    return s;
}

// Borrowing day 01 lets the calendar check do the work: "13/2024" fails as "01/13/2024". An empty
// box is also invalid, so a caller that allows one must test for it separately.
bool mesAnoValido(const QString &caixa)
{
    return QDate::fromString("01/" + caixa.trimmed(), "dd/MM/yyyy").isValid();
}

bool dataValida(const QString &caixa) { return QDate::fromString(caixa.trimmed(), "dd/MM/yyyy").isValid(); }

QString exibeColuna(const Coluna &c, const QVariant &armazenado)
{
    switch (c.forma) {
    case Forma::MesAno: {
        const QString s = armazenado.toString().trimmed();
        // A stored "202405" shows as "05/2024". The single blank kept for an empty month trims
        // away and shows an empty box.
        return s.isEmpty() ? QString() : s.right(2) + "/" + s.left(4);
    }
    case Forma::Data: {
        const QDateTime d = armazenado.toDateTime();
        // The time of day is dropped. A null date shows an empty box, which armazenaColuna() would
        // turn into today's date if saved unchanged.
        return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
    }
    case Forma::Numero:
        // The width is a minimum: with 2 digits, 5 shows as "05" and 123 stays "123". Null reads
        // as 0 and shows "00".
        return QString("%1").arg(armazenado.toLongLong(), c.largura, 10, QChar('0'));
    case Forma::Texto:
    case Forma::Padrao:
        return semBrancosFinais(armazenado.toString());
    case Forma::Lista: {
        const int i = int(c.codigos.indexOf(armazenado.toString().trimmed()));
        // The last code and an unknown one both lead to the last item, so an unrecognised code
        // shows as "Não" and would be stored as "N" if converted back.
        return i >= 0 && i < c.codigos.size() - 1 ? c.itens[i] : c.itens.back();
    }
    case Forma::Nota:
        return armazenado.toString().trimmed();
    }
    return {};
}

QVariant armazenaColuna(const Coluna &c, const QString &caixa, const QDate &hoje)
{
    switch (c.forma) {
    case Forma::MesAno: {
        // A box saved half typed holds no month: it is stored empty, never as "20245/".
        const QString s = caixa.trimmed();
        // "05/2024" becomes "2024" followed by "05". The validity test comes first because the cut
        // by position relies on a complete month and year.
        return semMascara(s).isEmpty() || !mesAnoValido(s) ? QString(" ") : s.right(4) + s.left(2);
    }
    case Forma::Data: {
        const QDate d = QDate::fromString(caixa.trimmed(), "dd/MM/yyyy");
        // Midnight keeps the value equal to a stored date without a time, and makes
        // textoAuditoria() write the date alone.
        return QDateTime(d.isValid() ? d : hoje, QTime(0, 0));
    }
    case Forma::Numero: {
        // Text that is no number, or is too large for an int, gives 0. The cap applies afterwards:
        // a time-out of "99999" is stored as 32767.
        const int v = semMascara(caixa).toInt();
        return c.maximo > 0 ? qMin(v, c.maximo) : v;
    }
    case Forma::Texto:
        return caixa.left(c.largura);
    case Forma::Padrao:
        // Only a truly empty box takes the default; a single blank counts as typed and is stored.
        return caixa.isEmpty() ? c.padrao : caixa.left(c.largura);
    case Forma::Lista: {
        const int i = int(c.itens.indexOf(caixa));
        return i >= 0 ? c.codigos[i] : c.codigos.back();
    }
    case Forma::Nota: {
        // Trimming before the cut keeps leading blanks from using up the allowed length. The cut
        // itself may leave a trailing blank, which mesmoValor() ignores.
        const QString s = caixa.trimmed().left(c.largura);
        return s.isEmpty() ? QString(" ") : s;
    }
    }
    return {};
}

QString textoAuditoria(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        // A time of exactly 00:00 is taken as no time at all, so a real midnight timestamp is also
        // written as a bare date.
        return d.time() == QTime(0, 0) ? d.toString("dd/MM/yyyy") : d.toString("dd/MM/yyyy HH:mm:ss");
    }
    return v.toString();
}

bool mesmoValor(const QVariant &a, const QVariant &b)
{
    // Comparing as text lets values of different types match: the number 5 equals "5", and null
    // equals both "" and " ". Case and leading zeros still count, so "05" differs from 5. A change
    // to the audit format in textoAuditoria() changes this comparison too.
    return semBrancosFinais(textoAuditoria(a)) == semBrancosFinais(textoAuditoria(b));
}

} // namespace rq::controle
