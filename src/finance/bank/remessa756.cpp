/*
 * Builds the 240-character remittance for bank 756, and holds the helpers that split the printed
 * instructions, work out fine and interest, and tell whether a slip's bill is still open. The
 * writer first checks that the fine and interest register can serve the account, then lets
 * GeraArquivoCB call it back with the batch. Each slip gives four detail records, P, Q, R and S,
 * numbered by one running counter, while the values are added up for the trailer. The headers and
 * trailers are put around the details at the end, because the trailers need their count. The
 * helpers read through the connection they are given, so the callback passes its own.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/validacao.h"
#include "finance/bank/cnab240.h"

namespace rq::banco {

// Every line is 40 blanks and not an empty string, so the five joined together are always 200
// characters.
MensagensBoleto Limpa_MensagensBoleto()
{
    MensagensBoleto m;
    m.fill(QString(40, ' '));
    return m;
}

// Walks the text once, adding to the last line of a growing list, then copies the first five lines
// over a blank set. Lines the text does not reach stay blank.
MensagensBoleto Divide_InstrucoesBoleto(const QString &instrucoes)
{
    const QString texto = instrucoes.trimmed().left(200);
    // The list starts with one open line. The loop stops once a sixth is opened, and that one is
    // never copied.
    QStringList linhas{QString()};
    for (int i = 0; i < texto.size() && linhas.size() <= 5; ++i) {
        const QChar ch = texto[i];
        // The line feed of a CR LF belongs to the line break, not to the next
        // line; one alone (text saved with LF line ends) breaks the line.
        if (ch == '\n' && i > 0 && texto[i - 1] == '\r')
            continue;
        // The character that closes a line is never stored. With 41 letters in a row, 40 fill the
        // first line and the 41st only opens the second. A line break right after 40 characters
        // therefore leaves no empty line between.
        if (ch != '\r' && ch != '\n' && linhas.back().size() < 40)
            linhas.back() += ch;
        else
            linhas << QString();
    }
    MensagensBoleto m = Limpa_MensagensBoleto();
    // Padding to exactly 40 keeps each line at its fixed place when segment S joins them.
    for (int i = 0; i < 5 && i < linhas.size(); ++i)
        m[i] = linhas[i].trimmed().isEmpty() ? QString(40, ' ') : linhas[i].leftJustified(40, ' ', true);
    return m;
}

// The slip is not used: the answer depends only on the register, so every slip of a run gets the
// same codes and values. Options 0 and 1 read the interest row, 2 and 3 the fine row.
QString Busca_MultaJurosRemessa(const DadosFichaComp &, int opcao, db::Connection *conexao)
{
    if (opcao < 0 || opcao > 3)
        return {};
    db::Connection &c = conexao ? *conexao : *estado().Conexao_Contas;
    // Tipo 1 is interest and 0 is the fine. With several rows of a kind, the lowest CodMultaJuros
    // counts; the check in GeraRemessa_CNAB240_756 picks its row the same way and must stay in
    // step.
    const db::Rows r = c.query("SELECT Cobranca, ValorAplic1, PeriodoAplic1 FROM " + tabContas(c, "CadMultaJuros") +
                                   " WHERE Tipo = ? ORDER BY CodMultaJuros LIMIT 1",
                               {opcao < 2 ? 1 : 0});
    if (r.isEmpty())
        return {};
    const bool percentual = r.front().text("Cobranca").trimmed() == "P";
    // Code "2" is a percentage, "1" an amount.
    if (opcao == 0 || opcao == 2)
        return percentual ? "2" : "1";
    // The value is held in ten-thousandths, so dividing by 100 gives hundredths: 2.0000 is 20000
    // and becomes 200.
    const qint64 valor = db::Dinheiro::deVariant(r.front().value("ValorAplic1")).decimos4();
    const qint64 periodo = r.front().integer("PeriodoAplic1");
    // Interest as a percentage is a rate per period, sent as a monthly one;
    // a fine is a one-off percentage. Centavos rounded half away from zero.
    qint64 centavos = (valor + (valor < 0 ? -50 : 50)) / 100;
    // All in whole numbers; the added half of the divisor does the rounding. A rate of 0.0333 with
    // period 1 gives (2 x 333 x 30 + 100) / 200 = 100, that is 1.00 a month. Without a positive
    // period the plain value stands, which also avoids a division by zero.
    if (opcao == 1 && percentual && periodo > 0)
        centavos = (2 * valor * 30 + periodo * 100) / (2 * periodo * 100);
    return zeros(centavos, 15);
}

// Looks the slip up in the queue, then looks for an open bill in the table of its kind, and
// answers true when there is none. A missing bill therefore counts the same as a closed one.
bool Verifica_GuiaBaixada(const DadosFichaComp &g, db::Connection *conexao)
{
    db::Connection &c = conexao ? *conexao : *estado().Conexao_Contas;
    int resposta = 0, contador = 0;
    bool baixada = false;
    Protege(resposta, contador, [&] {
        // Cleared inside the step, so a repeated run does not keep an earlier answer.
        baixada = false;
        // A slip that is not in the queue answers false, whatever the state of its bill. The
        // return leaves only the lambda.
        if (c.query("SELECT 1 FROM " + tabContas(c, "GuiasComRegistro") +
                        " WHERE Tipo = ? AND Num_guia = ? AND Indice = ? AND Data_ref = ? LIMIT 1",
                    {g.Tipo, g.Num_guia, g.Indice, g.Data_ref})
                .isEmpty())
            return;
        QString sql;
        db::Binds b;
        // A bill is open unless its situacao is 'B' or 'C'. Each branch below adds the key columns
        // of its own table, and the binds must follow the order of the question marks.
        const QString aberta = " WHERE situacao NOT IN ('B', 'C') AND ";
        // Kind 0 is split by index: index 0 is looked up in Espelho_conta, any other index goes
        // with kind 1 to ContaArraste.
        if (g.Tipo == 0 && g.Indice == 0) {
            sql = "SELECT 1 FROM " + tabContas(c, "Espelho_conta") + aberta + "Cod_ligacao = ? AND Data_ref = ?";
            b = {g.Num_guia, g.Data_ref};
        } else if (g.Tipo == 0 || g.Tipo == 1) {
            sql = "SELECT 1 FROM " + tabContas(c, "ContaArraste") + aberta + "Tipo = ? AND Indice = ? AND Cod_ligacao = ? AND Data_proc = ?";
            b = {g.Tipo, g.Indice, g.Num_guia, g.Data_ref};
        } else if (g.Tipo == 3 || g.Tipo == 4) {
            sql = "SELECT 1 FROM " + tabContas(c, "DA_Espelho_conta") + aberta + "TipoCta = ? AND Indice = ? AND Cod_ligacao = ? AND Data_proc = ?";
            b = {g.Tipo, g.Indice, g.Num_guia, g.Data_ref};
        } else if (g.Tipo == 5) {
            sql = "SELECT 1 FROM " + tabReq(c, "Espelho_conta") + aberta + "Tipo = 5 AND Indice = ? AND Num_requerimento = ? AND Data_ref_requerimento = ?";
            b = {g.Indice, g.Num_guia, g.Data_ref};
        } else {
            // A kind with no table here answers false, so the writers send it with movement 01.
            return;
        }
        // The search is for an open bill, so finding no row is what makes the answer true.
        baixada = c.query(sql + " LIMIT 1", b).isEmpty();
    });
    return baixada;
}

// Names are compared trimmed and without regard to case, and the first match wins. An unknown name
// and a blank value both give an empty string.
QString Busca_ValorCedenteRegistro(const QString &registro, const DadosCedente &ced)
{
    const QString nome = registro.trimmed().toUpper();
    for (const DadosCedenteRegistro &r : ced.Registros)
        if (r.Registro.trimmed().toUpper() == nome)
            return r.valor.trimmed();
    return {};
}

// Batch 7 on 5 March gives "CB050307.REM"; batch 123 gives "CB0503123.REM", as the number grows
// past two digits and is not cut.
QString NomeRemessaCB(const QDate &dia, int numArq)
{
    return "CB" + dia.toString("ddMM") + zeros(numArq, 2) + ".REM";
}

namespace {

// Account data already padded to the field widths, made once so that segment P and both headers
// carry the same values.
struct Cabecalho756 {
    QString cnpj, empresa, agencia, dvAgencia, conta, dvConta;
};

// The first 17 characters shared by the four segments: sequence 1, segment P and movement 01 give
// "7560001300001P 01".
QString prefixo(int seq, const char *segmento, const QString &movimento)
{
    // A sixth digit would push the segment letter out of place, so it is refused. At four records
    // a slip, 24,999 slips use 99,996 numbers, and the fourth record of the next one would need
    // 100,000.
    if (fixo::NaoCabe(seq, 5) != fixo::Excesso::Nenhum)
        throw CampoRecusado(9, 5, QString::number(seq), "sequencial", false);
    return "7560001" + QString("3") + zeros(seq, 5) + segmento + " " + movimento;
}

// Interest (segment P) or fine (segment R): code, date and value, or zeros.
struct Encargo {
    // The zeros have the widths of the fields, so a slip with no charge can be written as it
    // stands.
    QString codigo = "0", data = "00000000", valor = QString(15, '0');
};

} // namespace

// Refuses early when a charge the account asks for cannot be worked out, then builds all records
// in the callback. The details come first in the code but are placed between the headers and the
// trailers.
bool GeraRemessa_CNAB240_756(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                             const QString &NomeFormulario, bool SolicitaBaixa, const OpcoesRemessa &opcoes)
{
    // Cleared before any check, so each early return leaves no batch number or file name from the
    // caller's variables.
    NumArq = 0;
    NomeArquivo.clear();
    db::Connection &c = ConexaoDe(opcoes);
    // The general switch: without it neither fine nor interest is sent, whatever the account says.
    const bool encargos = LeControle("CONTROLE", 88).trimmed() == "S";
    const DadosCedente cedAntes = Busca_Cedente(0, 0, &c);
    // A fine or interest asked for needs its register row before anything is
    // written; a period only where it divides: interest as a percentage.
    if (encargos) {
        // The numbers are the register's Tipo, the same ones Busca_MultaJurosRemessa uses: 1 for
        // interest, 0 for the fine.
        for (const auto &[pede, tipo, nome] : {std::tuple{cedAntes.CobrJuros.trimmed() == "S", 1, "juros"},
                                               std::tuple{cedAntes.CobrMulta.trimmed() == "S", 0, "multa"}}) {
            if (!pede)
                continue;
            // Without this row Busca_MultaJurosRemessa would return empty strings for the code and
            // the value of every slip.
            const db::Rows r = c.query("SELECT Cobranca, PeriodoAplic1 FROM " + tabContas(c, "CadMultaJuros") +
                                           " WHERE Tipo = ? ORDER BY CodMultaJuros LIMIT 1",
                                       {tipo});
            const bool semPeriodo = !r.isEmpty() && tipo == 1 && r.front().text("Cobranca").trimmed() == "P" &&
                                    r.front().integer("PeriodoAplic1") <= 0;
            if (r.isEmpty() || semPeriodo) {
                // A box can be shown here because GeraArquivoCB has not been called yet and no
                // batch is open.
                caixa::MsgBox(QString::fromUtf8("Cadastro de multa e juros (CADMULTAJUROS) sem a linha de ") + nome +
                                  (semPeriodo ? QString::fromUtf8(" com período de aplicação") : QString()) +
                                  QString::fromUtf8(". Operação cancelada!"),
                              caixa::Critico, kTituloRemessa);
                return false;
            }
        }
    }
    return GeraArquivoCB(Pasta, NumArqRegerar, NumArq, NomeArquivo, NomeFormulario, opcoes, false,
        [&](Desfecho &d, db::Connection &c, const LoteCB &x) -> QStringList {
            const DadosCedente &ced = x.ced;
            const DadosCNPJCedente &emp = x.emp;
            const QVector<DadosFichaComp> &guias = x.guias;
            const Pagadores &pagadores = x.pagadores;
            const Lote &l = x.l;
            const QDateTime &momento = x.momento;
            ProgressoEnvio *progresso = x.progresso;
            const Cabecalho756 h{emp.CNPJ, fixo::Formata_Campo(emp.Nome, ' ', 30), zeros(ced.Cod_agencia, 5),
                                 QString::number(ced.DvAgencia).right(1), zeros(fixo::ValorNumerico(ced.Conta), 12),
                                 ced.dv_conta.trimmed().left(1)};
            // The instructions belong to the account, so they are split once and repeated for each
            // slip.
            const MensagensBoleto msgs = Divide_InstrucoesBoleto(ced.instrucoes_pagto.toString());
            const bool juros = encargos && ced.CobrJuros.trimmed() == "S";
            const bool multa = encargos && ced.CobrMulta.trimmed() == "S";
            QStringList detalhes;
            db::Dinheiro total;
            // Runs on across slips: the first takes 1 to 4, the second 5 to 8. Each call of
            // prefixo must advance it exactly once.
            int seq = 0;
            for (const DadosFichaComp &g : guias) {
                if (progresso)
                    progresso->prgBar_AtualizaQte(QString());
                const QString nosso = SemSeparadores(NossoNumero(g, ced, c, x.impressos));
                // Only a bank-756 account's number must fit its 10 positions.
                if (ced.Cod_banco == 756 && nosso.size() > 10) {
                    d.mensagem = QString::fromUtf8("Atenção!!!\nO sistema requer atenção. Entre em contato com a empresa "
                                                   "desenvolvedora [0x318].\nConta ") +
                                 zeros(ced.Cod_agencia, 4) + "/" + ced.Conta.trimmed() + ", cedente " +
                                 ced.Codigo_cedente.trimmed() + QString::fromUtf8(": nosso número ") + nosso + ".";
                    d.estilo = caixa::Critico;
                    return {};
                }
                const std::optional<Pagador> p = pagadores.de(g);
                if (!p) {
                    // One slip without a payer stops the whole batch: the message is left for the
                    // caller and no records are returned.
                    d.mensagem = PagadorAusente(g);
                    d.estilo = caixa::Critico;
                    return {};
                }
                // Both P, Q, R and S of the slip carry this movement, so it is worked out once.
                // The bill is looked up only when SolicitaBaixa is set.
                const QString mov = SolicitaBaixa && Verifica_GuiaBaixada(g, &c) ? "02" : "01";
                const QString venc = g.DataVencimento.toString("ddMMyyyy");
                Encargo ej, em;
                // The due date goes with the charge. When the charge is off, the zeros of Encargo
                // remain, date included.
                if (juros)
                    ej = {Busca_MultaJurosRemessa(g, 0, &c), venc, Busca_MultaJurosRemessa(g, 1, &c)};
                if (multa)
                    em = {Busca_MultaJurosRemessa(g, 2, &c), venc, Busca_MultaJurosRemessa(g, 3, &c)};
                const QString doc = QString::number(g.Tipo) + zeros(g.Tipo, 2) + zeros(g.Num_guia, 5) +
                                    g.Data_ref.right(2) + g.Data_ref.mid(2, 2) + QString::number(g.dv_guia);
                // The guide number with its four-digit year and check digit, the same text the
                // CNAB 400 detail carries.
                const QString ident = QString::number(g.Tipo).right(1) + zeros(g.Indice, 2) + zeros(g.Num_guia, 5) +
                                      g.Data_ref.right(2) + g.Data_ref.left(4) + QString::number(g.dv_guia);
                try {
                    // Added inside the try, so a value refused here is also reported with its
                    // slip. The sum goes to the batch trailer.
                    total += ValorDoArquivo(g.ValorGuia);
                    detalhes << Registro(240)
                                    .txt(1, 17, prefixo(++seq, "P", mov))
                                    .num(18, 5, h.agencia, "agência")
                                    .txt(23, 1, h.dvAgencia)
                                    .num(24, 12, h.conta, "conta")
                                    .txt(36, 1, h.dvConta)
                                    .txt(37, 1)
                                    .num(38, 10, nosso.isEmpty() ? QString("0") : nosso, "nosso número")
                                    .num(48, 2, 1)
                                    .num(50, 2, 1)
                                    .num(52, 1, 4)
                                    .txt(53, 5)
                                    .num(58, 1, fixo::ValorNumerico(ced.Carteira), "carteira")
                                    .num(59, 1, 0)
                                    .txt(60, 1)
                                    .num(61, 1, 2)
                                    .num(62, 1, 2)
                                    .txt(63, 15, fixo::AlinhaDireita(doc, 15))
                                    .num(78, 8, venc)
                                    .valor(86, 15, g.ValorGuia)
                                    .num(101, 5, 0)
                                    .txt(106, 1)
                                    .num(107, 2, 2)
                                    .txt(109, 1, "A")
                                    .num(110, 8, g.DataEmissao.toString("ddMMyyyy"))
                                    .num(118, 1, ej.codigo)
                                    .num(119, 8, ej.data)
                                    .centavos(127, 15, ej.valor, "juros")
                                    .num(142, 1, 0)
                                    .num(143, 8, 0)
                                    .num(151, 45, 0)
                                    .txt(196, 25, ident)
                                    .num(221, 1, 3)
                                    .num(222, 2, 0)
                                    .num(224, 1, 0)
                                    .txt(225, 3)
                                    .num(228, 2, 9)
                                    .num(230, 10, 0)
                                    .txt(240, 1)
                                    .texto();
                    // A registration type of "0" is sent as "1" in segment Q.
                    const Inscricao i = InscricaoPagador(*p, 15, 14, "1");
                    Registro q(240);
                    q.txt(1, 17, prefixo(++seq, "Q", mov)).num(18, 1, i.tipo == "0" ? QString("1") : i.tipo).num(19, 15, i.numero);
                    detalhes << PagadorDoSegmentoQ(q, *p, false).num(210, 3, 0).txt(213, 28).texto();
                    // Segment R is written even without a fine, with zeros in its place, which
                    // keeps four records for each slip.
                    detalhes << Registro(240)
                                    .txt(1, 17, prefixo(++seq, "R", mov))
                                    .num(18, 1, 0)
                                    .num(19, 23, 0)
                                    .num(42, 1, 0)
                                    .num(43, 23, 0)
                                    .num(66, 1, em.codigo)
                                    .num(67, 8, em.data)
                                    .centavos(75, 15, em.valor, "multa")
                                    .txt(90, 110)
                                    .num(200, 8, 0)
                                    .num(208, 3, 0)
                                    .num(211, 5, 0)
                                    .txt(216, 1)
                                    .num(217, 12, 0)
                                    .txt(229, 2)
                                    .num(231, 1, 0)
                                    .txt(232, 9)
                                    .texto();
                    // The five lines fill positions 19 to 218, which works only because each is
                    // exactly 40 characters.
                    detalhes << Registro(240)
                                    .txt(1, 17, prefixo(++seq, "S", mov))
                                    .num(18, 1, 3)
                                    .txt(19, 200, msgs[0] + msgs[1] + msgs[2] + msgs[3] + msgs[4])
                                    .txt(219, 22)
                                    .texto();
                } catch (CampoRecusado &e) {
                    // The slip is added to the refusal before it goes on, since the field alone
                    // would not tell which slip to correct.
                    e.daGuia(g);
                    throw;
                }
            }
            // The date comes from the batch's moment and not from the clock, so both headers agree
            // even when a run passes midnight.
            const QString hoje = momento.toString("ddMMyyyy");
            QStringList registros;
            registros << Registro(240)
                             .num(1, 3, 756)
                             .num(4, 4, 0)
                             .num(8, 1, 0)
                             .txt(9, 9)
                             .num(18, 1, 2)
                             .num(19, 14, h.cnpj, "CNPJ")
                             .txt(33, 20)
                             .num(53, 5, h.agencia, "agência")
                             .txt(58, 1, h.dvAgencia)
                             .num(59, 12, h.conta, "conta")
                             .txt(71, 1, h.dvConta)
                             .num(72, 1, 0)
                             .txt(73, 30, h.empresa)
                             .txt(103, 30, "SICOOB")
                             .txt(133, 10)
                             .num(143, 1, 1)
                             .num(144, 8, hoje)
                             .num(152, 6, momento.toString("HHmmss"))
                             .num(158, 6, l.NumArq, "lote")
                             .num(164, 3, "081")
                             .num(167, 5, 0)
                             .txt(172, 69)
                             .texto();
            registros << Registro(240)
                             .num(1, 3, 756)
                             .num(4, 4, 1)
                             .num(8, 1, 1)
                             .txt(9, 1, "R")
                             .num(10, 2, 1)
                             .txt(12, 2)
                             .num(14, 3, "040")
                             .txt(17, 1)
                             .num(18, 1, 2)
                             .num(19, 15, h.cnpj, "CNPJ")
                             .txt(34, 20)
                             .num(54, 5, h.agencia, "agência")
                             .txt(59, 1, h.dvAgencia)
                             .num(60, 12, h.conta, "conta")
                             .txt(72, 1, h.dvConta)
                             .txt(73, 1)
                             .txt(74, 30, h.empresa)
                             .txt(104, 80)
                             .num(184, 8, l.NumArq, "lote")
                             .num(192, 8, hoje)
                             .num(200, 8, 0)
                             .txt(208, 33)
                             .texto();
            registros << detalhes;
            // The details plus the batch header and trailer: one slip gives 4 + 2 = 6.
            const int noLote = int(detalhes.size()) + 2;
            registros << Registro(240)
                             .num(1, 3, 756)
                             .num(4, 4, 1)
                             .num(8, 1, 5)
                             .txt(9, 9)
                             .num(18, 6, noLote, "registros do lote")
                             .num(24, 6, int(guias.size()), "guias do lote")
                             .valor(30, 17, total, "valor total")
                             .num(47, 69, 0)
                             .txt(116, 125)
                             .texto();
            // The file's count adds its own header and trailer to the batch's: 6 + 2 = 8 for one
            // slip. A record added outside the details must be counted here or in noLote.
            registros << Registro(240)
                             .num(1, 3, 756)
                             .num(4, 4, 9999)
                             .num(8, 1, 9)
                             .txt(9, 9)
                             .num(18, 6, 1)
                             .num(24, 6, noLote + 2, "registros do arquivo")
                             .num(30, 6, 0)
                             .txt(36, 205)
                             .texto();
            return registros;
        });
}

} // namespace rq::banco
