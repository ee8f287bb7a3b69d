/*
 * Prepares the data and the report control for printing the results of work orders.
 * PreencheCadLote writes one row per order to a work table and GravaImagensResultado stores the
 * orders' pictures in TempAdvanced; two subreports pick these rows up by order number and year.
 * ConfiguraResultadoOS sets the report's files, formulas and subreports, and SelecionaResultadoOS
 * then narrows it to one order. That order of calls matters, as ConfiguraResultadoOS blanks the
 * selection and the fifth formula that SelecionaResultadoOS fills.
 */
#include "consult/impressao_resultado.h"

#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "consult/imagem_reduzida.h"
#include "platform/db/trava.h"
#include "search/padrao.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QSize>
#include <QVariant>

namespace rq::consulta {

namespace {

// 7314 x 4139 twips at 15 twips a pixel.
const QSize kTamanhoImagemResultado(488, 276);

// Finds the reading route that matches the connection's zone, sub-quadrant, sector and block.
// Without a match, or with a null or blank grade, the answer is "-".
QString gradeLeituraRes(db::Connection &contas, qint32 codLigacao)
{
    QString sql = "SELECT RotaLeit.grade FROM USUARIO US INNER JOIN ROTA_LEITURA RotaLeit "
                  "ON US.quadrante_zona = RotaLeit.quadrante_zona WHERE US.sub_quadrante_rota = "
                  "RotaLeit.sub_quadrante_rota AND US.setor = RotaLeit.setor AND US.quadra = RotaLeit.quadra "
                  "AND US.cod_ligacao = ?";
    db::Binds binds{codLigacao};
    const Estado &e = estado();
    if (e.RestringeMunicipio)
        sql += " AND RotaLeit.Cod_municipio" + search::ListaIn(search::CodigosMunicipio(e.MunicipiosOperador), binds);
    const db::Rows r = contas.query(sql + " LIMIT 1", binds);
    const QString grade = r.isEmpty() || r.front().isNull("grade") ? QString() : r.front().text("grade").trimmed();
    return grade.isEmpty() ? QString("-") : grade;
}

} // namespace

QString LiteralFormulaConsulta(const QString &texto) { return "'" + Trata_Aspas(texto) + "'"; }

// Keeps one row for each order in the work table, holding the lot text and the reading grade.
// `contador` belongs to the caller and runs on from call to call, so the indexes written stay
// distinct.
void PreencheCadLote(db::Connection &req, db::Connection &contas, const QString &tabela, int &contador,
                     int tipoRequerimento, qint32 numRequerimento, qint32 codLigacao, const QString &dataRef,
                     qint32 numOS, int anoOS)
{
    db::Rows lote;
    // Type 1 takes the lot from Pedido_ligacao by number and reference; other types take it from
    // the connection. With no connection, no row or a sector of 0, the text stays empty.
    if (tipoRequerimento == 1)
        lote = req.query("SELECT CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote FROM Pedido_ligacao "
                         "WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                         {numRequerimento, dataRef});
    else if (codLigacao > 0)
        lote = contas.query("SELECT CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote FROM USUARIO "
                            "WHERE cod_ligacao = ? LIMIT 1",
                            {codLigacao});
    QString texto;
    if (!lote.isEmpty() && lote.front().integer("CadSetor") > 0) {
        const db::Row &l = lote.front();
        // Sector 1, block 23, sub-block A, lot 45 and sub-lot 0 give "Cad. lote: 01.023.A.045.0".
        texto = "Cad. lote: " + zeros(l.integer("CadSetor"), 2) + "." + zeros(l.integer("CadQuadra"), 3) + "." +
                l.text("CadSubQuadra") + "." + zeros(l.integer("CadLote"), 3) + "." + l.text("CadSubLote");
    }
    const QString grade = gradeLeituraRes(contas, codLigacao);
    ++contador;
    const QString t = TabelaRequerimento(req, tabela);
    // For an order already in the table just the lot text is renewed; grade, connection and index
    // stay as first written.
    if (req.scalar("SELECT 1 FROM " + t + " WHERE valor06 = ? AND valor11 = ? LIMIT 1", {numOS, anoOS}).isValid()) {
        req.exec("UPDATE " + t + " SET campo05 = ? WHERE valor06 = ? AND valor11 = ?", {texto, numOS, anoOS});
        return;
    }
    req.exec("INSERT INTO " + t + " (Indice, Campo02, campo05, valor06, valor07, valor11) VALUES (?, ?, ?, ?, ?, ?)",
             {zeros(contador, 10), grade, texto, numOS, codLigacao, anoOS});
}

// The order's own executado_por wins; when it is blank or the order is not found, the crew's
// members are listed. With neither, the result is empty.
QString ExecutadoPor(db::Connection &req, qint32 numOS, int anoOS, const QVariant &numRequerimento,
                     const QVariant &dataRef)
{
    // In SQL "= NULL" matches no row, so an order without a request needs IS NULL, and its bind
    // list drops the two values that have no placeholder.
    const bool semRequerimento = numRequerimento.isNull();
    const db::Rows os =
        req.query("SELECT executado_por FROM OS WHERE num_os = ? AND ano_os = ? AND " +
                      QString(semRequerimento ? "num_requerimento IS NULL"
                                              : "num_requerimento = ? AND data_ref_requerimento = ?"),
                  semRequerimento ? db::Binds{numOS, anoOS} : db::Binds{numOS, anoOS, numRequerimento, dataRef});
    QString texto;
    if (!os.isEmpty() && !os.front().text("executado_por").trimmed().isEmpty()) {
        texto = os.front().text("executado_por");
    } else {
        const db::Rows eq = req.query(
            "SELECT equipe.descricao, equipe_membro.nome FROM os_equipe, equipe, equipe_membro WHERE "
            "os_equipe.num_os = ? AND os_equipe.ano_os = ? AND os_equipe.cod_equipe = equipe.cod_equipe AND "
            "os_equipe.cod_membro = equipe.cod_membro AND os_equipe.cod_membro_exec = equipe.cod_membro_exec AND "
            "os_equipe.cod_membro_exec = equipe_membro.cod_membro ORDER BY equipe_membro.nome",
            {numOS, anoOS});
        // The first row starts the text with the crew, later ones add just the name: "EQUIPE: X -
        // MEMBRO: A, B". The crew shown is therefore that of the first row.
        for (const db::Row &r : eq)
            texto += texto.isEmpty() ? "EQUIPE: " + r.text("descricao").trimmed() + " - MEMBRO: " + r.text("nome").trimmed()
                                     : ", " + r.text("nome").trimmed();
    }
    return texto.left(250);
}

QByteArray ImagemResultado(const QString &arquivo, QString *erro)
{
    return JpegReduzido(arquivo, [](const QSize &) { return kTamanhoImagemResultado; }, erro);
}

// Replaces the pictures of all the orders in one transaction. A picture that fails to convert does
// not stop the rest: its row is stored without an image and its reason goes to `erros`, if given.
void GravaImagensResultado(db::Connection &contas, const QVector<ImagensResultado> &ordens, QStringList *erros)
{
    // Converted first: no transaction waits on the pictures.
    QVector<QVector<QByteArray>> convertidas;
    for (const ImagensResultado &o : ordens) {
        QVector<QByteArray> bytes;
        for (const QString &a : o.arquivos) {
            QString erro;
            bytes << ImagemResultado(a, &erro);
            if (bytes.back().isEmpty() && erros)
                *erros << erro;
        }
        convertidas << bytes;
    }
    db::Transaction t(contas);
    for (int i = 0; i < ordens.size(); ++i) {
        const ImagensResultado &o = ordens[i];
        QVector<ImagemTemp> imagens;
        for (int n = 0; n < o.arquivos.size(); ++n) {
            const QFileInfo f(o.arquivos[n]);
            imagens.push_back({QDir(f.path()).filePath(f.fileName().toUpper()), convertidas[i][n]});
        }
        TrocaImagensTempAdvanced(contas, o.numOS, o.anoOS, imagens);
    }
    t.commit();
}

// Needs a transaction around it: a failure between the delete and the inserts would otherwise lose
// the order's pictures. Cod_ligacao holds the order number here. With three pictures, the rows of
// that number with indexes 1 to 3 go whatever their year; with none, BETWEEN 1 AND 0 matches
// nothing and just the order's own rows go.
void TrocaImagensTempAdvanced(db::Connection &contas, qint32 numOS, int anoOS, const QVector<ImagemTemp> &imagens)
{
    // Held first: two workstations printing one order at once would both
    // find its rows gone and insert them twice.
    db::lockTable(contas, "TempAdvanced");
    // The table's key is the number and the picture's index: a row of the
    // same number from another year in the way goes too.
    contas.exec("DELETE FROM TempAdvanced WHERE Cod_ligacao = ? AND (Lib01 = ? OR Indice BETWEEN 1 AND ?)",
                {numOS, anoOS, int(imagens.size())});
    // Indexes start at 1, the same range the delete clears. Empty bytes are bound as a null of
    // byte-array type, so the row keeps its path without an image.
    for (int n = 0; n < imagens.size(); ++n)
        contas.exec("INSERT INTO TempAdvanced (Cod_ligacao, Indice, Lib01, Observacao, Imagem) VALUES (?, ?, ?, ?, ?)",
                    {numOS, n + 1, anoOS, imagens[n].observacao,
                     imagens[n].bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(imagens[n].bytes)});
}

void ConfiguraResultadoOS(rpt::Relatorio &RptPrint, const QString &pasta, bool vistoria, const QString &codLigacaoDv,
                          const QString &tabelaTemp)
{
    const Estado &e = estado();
    const QString C = e.NomeBancodeDados_Contas, R = e.NomeBancodeDados_Requerimento;
    RptPrint.Reset();
    RptPrint.setReportFileName(pasta + (vistoria ? "/osresultadoComVist.rpt" : "/osresultado.rpt"));
    RptPrint.setSubreportToChange(QString());
    RptPrint.setSelectionFormula(QString());
    RptPrint.setFormula(1, "vCod_Ligacao = " + LiteralFormulaConsulta(codLigacaoDv));
    for (int i = 2; i <= 5; ++i)
        RptPrint.setFormula(i, QString());
    // The position in this list is the index handed to setDataFile, so LOGRADOURO is repeated at
    // 2, 3 and 6 and the order must not change.
    const QStringList principais{Monta_NomeTabela(R, "REQUERIMENTO"), Monta_NomeTabela(R, "OS"),
                                 Monta_NomeTabela(C, "LOGRADOURO"),   Monta_NomeTabela(C, "LOGRADOURO"),
                                 Monta_NomeTabela(C, "BAIRRO"),       Monta_NomeTabela(C, "LOCALIDADE"),
                                 Monta_NomeTabela(C, "LOGRADOURO"),   Monta_NomeTabela(R, "TIPO_REQUERIMENTO"),
                                 Monta_NomeTabela(C, "CONTROLEIMPRESSAO")};
    for (int i = 0; i < principais.size(); ++i)
        RptPrint.setDataFile(i, principais[i]);
    Conecta_Relatorio(RptPrint);

    struct Sub {
        const char *nome, *selecao;
        QStringList arquivos;
        bool toca7 = true;
    };
    const QString material = Monta_NomeTabela(C, "MATERIALREDERAMAL");
    const QStringList dados02{Monta_NomeTabela(C, "DADOSADICIONAISUSUARIO02"), material, material, material, material,
                              material, material};
    // The {?Pm-...} fields carry values from the main report's current record, which ties a
    // subreport to the order being printed. The test for 0 keeps a request without a connection
    // from matching rows with code 0.
    const Sub subs[] = {
        {"vDadosAdicionaisUsuario02",
         "{DADOSADICIONAISUSUARIO02.cod_ligacao} = {?Pm-REQUERIMENTO.cod_ligacao} and "
         "{?Pm-REQUERIMENTO.cod_ligacao} <> 0",
         dados02, false},
        {"vDadosAdicionaisUsuario02_PedLig",
         "{PEDIDO_LIGACAO.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{PEDIDO_LIGACAO.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
         dados02 + QStringList{Monta_NomeTabela(R, "PEDIDO_LIGACAO")}},
        {"vAnaliseDeConsumo", "{OS_ADICIONAL04.Num_os} = {?Pm-OS.num_os} and {OS_ADICIONAL04.Ano_os} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(C, "USUARIO"), Monta_NomeTabela(R, "OS_ADICIONAL04")}},
        {"vExamePredial", "{OS_ADICIONAL01.Num_os} = {?Pm-OS.num_os} and {OS_ADICIONAL01.Ano_os} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(R, "OS_ADICIONAL01")}},
        {"vAfericaoHidr_1", "{OS_ADICIONAL02.Num_os} = {?Pm-OS.num_os} and {OS_ADICIONAL02.Ano_os} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(R, "OS_ADICIONAL02")}},
        {"vAfericaoHidr_2", "{OS_ADICIONAL06.Num_os} = {?Pm-OS.num_os} and {OS_ADICIONAL06.Ano_os} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(R, "OS_ADICIONAL06"), Monta_NomeTabela(R, "OS")}},
        {"RevisaoConta", nullptr, {Monta_NomeTabela(R, "OS_ADICIONAL05")}},
        {"ServicoUtilizado", nullptr, {Monta_NomeTabela(R, "ORCAMENTO"), Monta_NomeTabela(R, "SERVICO")}},
        {"RepPavimento", nullptr, {Monta_NomeTabela(R, "OS_ADICIONAL03")}},
        {"DadosAdicionaisUsuario11",
         "{DadosAdicionaisUsuario11.Num_Requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento} and "
         "{DadosAdicionaisUsuario11.Tipo_reg} = 1",
         {Monta_NomeTabela(C, "DADOSADICIONAISUSUARIO11")}},
        {"vSubCadLote", "{TEMPORARIOREQ3.valor06} = {?Pm-OS.num_os} and {TEMPORARIOREQ3.valor11} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(R, tabelaTemp)}},
        {"Imagens", "{TempAdvanced.Cod_ligacao} = {?Pm-OS.num_os} and {TempAdvanced.Lib01} = {?Pm-OS.ano_os}",
         {Monta_NomeTabela(C, "TempAdvanced")}}};
    for (const Sub &s : subs) {
        RptPrint.setSubreportToChange(s.nome);
        if (s.selecao)
            RptPrint.setSelectionFormula(s.selecao);
        for (int i = 1; i <= 5; ++i)
            RptPrint.setFormula(i, QString());
        for (int i = 0; i < s.arquivos.size(); ++i)
            RptPrint.setDataFile(i, s.arquivos[i]);
        // Positions after the subreport's own files are blanked up to 8: with one file, 1 to 8.
        // The first subreport has seven files and skips 7, so just 8 is blanked.
        for (int i = int(s.arquivos.size()); i <= 8; ++i)
            if (i != 7 || s.toca7)
                RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
    }
    // Back to the main report; otherwise later settings would go to "Imagens", the last one named.
    RptPrint.setSubreportToChange(QString());
}

// Reads number and year by position: "000123/2020" gives 123 from the first six characters and
// 2020 from the four after the separator. Text that is not a number gives 0.
void SelecionaResultadoOS(rpt::Relatorio &RptPrint, const QString &numeroGrade, const QString &executadoPor)
{
    RptPrint.setSubreportToChange(QString());
    RptPrint.setSelectionFormula("{os.num_os} = " + QString::number(numeroGrade.left(6).toInt()) +
                                 " and {os.ano_os} = " + QString::number(numeroGrade.mid(7, 4).toInt()));
    Conecta_Relatorio(RptPrint);
    RptPrint.setFormula(5, "vExecutado_por = " + LiteralFormulaConsulta(executadoPor));
}

} // namespace rq::consulta
