/*
 * Writes bank remittance files made of fixed 240-position records and drives the run that produces
 * them. A file is a file header, a lot header, segments P and Q (and optionally Y) for each guide,
 * a lot trailer and a file trailer. GeraRemessa_CNAB240 checks and prepares the data, then gives
 * ExecutaRemessa a function that opens the lot and writes it in one transaction. The commit comes
 * after the temporary file is closed, and Desfecho carries either the refusal message or the
 * number of the lot written. GeraArquivoCB follows the same path for a layout whose records a
 * callback builds.
 */
#include "finance/bank/cnab240.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/validacao.h"
#include "finance/bank/remessa_comum.h"

namespace rq::banco {

// Returns the slip message behind its three-digit number, or nothing when control 48 does not
// start with 'S' or control 47 is not a positive number. With "5" and "SENHOR PAGADOR" the result
// is "005SENHOR PAGADOR": the 'S' is tested but stays in the text.
QString Busca_MensagemBoleto()
{
    const QString texto = LeControle("CONTROLE", 48);
    if (!texto.startsWith('S'))
        return {};
    const QString numero = LeControle("CONTROLE", 47).trimmed();
    if (numero.isEmpty() || fixo::ValorNumerico(numero) <= 0)
        return {};
    return zeros(fixo::ValorNumerico(numero), 3) + texto;
}

namespace {

// Trimmed, then cut or padded to n.
QString ajustado(const QString &t, int n)
{
    return fixo::Formata_Campo(t, ' ', n);
}

// Gives exactly one character, a space when blank, so the one-position field it fills is never
// empty. SegmentoP240 uses it for the acceptance mark too.
QString doCedenteDigito(const QString &dv)
{
    const QString t = dv.trimmed();
    return t.isEmpty() ? QString(" ") : t.left(1);
}

// Digits of a document the way the slips take them: separators out, then
// only digits, "0" when none is left.
QString digitosDoc(QString doc)
{
    return Somente_Digitos(doc);
}

} // namespace

CabecalhoCNAB240 CabecalhoDoCedente(const DadosCedente &ced, const DadosCNPJCedente &emp, const QString &sufixo)
{
    CabecalhoCNAB240 h;
    h.banco = zeros(ced.Cod_banco, 3);
    const QString suf = sufixo.trimmed();
    // With a suffix, "00" goes in front: code "1234567" and suffix "ABC" give "001234567ABC" and
    // eight blanks. The last argument also cuts anything past 20, so a long code cannot push the
    // fields after it.
    h.convenio = ((suf.isEmpty() ? QString() : QString("00")) + ced.Codigo_cedente.trimmed() + suf).leftJustified(20, ' ', true);
    h.agencia = zeros(ced.Cod_agencia, 5);
    h.dvAgencia = QString::number(ced.DvAgencia).right(1);
    // Converted to a number before padding, so the field is built from the value and not from the
    // text as registered.
    h.conta = zeros(fixo::ValorNumerico(ced.Conta), 12);
    h.dvConta = doCedenteDigito(ced.dv_conta);
    h.cnpj = emp.CNPJ;
    h.empresa = ajustado(emp.Nome, 30);
    h.nomeBanco = ajustado(ced.nome_banco, 30);
    return h;
}

namespace {

// Agency, its digit, account, its digit and a blank: 19 positions from `p`.
Registro &contaCedente(Registro &r, int p, const CabecalhoCNAB240 &h)
{
    // From p = 18 the agency takes 18 to 22, its digit 23, the account 24 to 35, its digit 36 and
    // the blank 37, so the caller's next field starts at p + 20.
    return r.num(p, 5, h.agencia, "agência")
        .txt(p + 5, 1, h.dvAgencia)
        .num(p + 6, 12, h.conta, "conta")
        .txt(p + 18, 1, h.dvConta)
        .txt(p + 19, 1);
}

// The headers' company from position 18: inscription type, CNPJ in
// `larguraCnpj`, agreement, account, name.
Registro &empresaCedente(Registro &r, const CabecalhoCNAB240 &h, int larguraCnpj)
{
    // The CNPJ width shifts what follows. With 14 the agreement starts at 33 and the name ends at
    // 102; with 15 both move one position on, which is why the two headers continue at 103 and
    // 104.
    const int p = 19 + larguraCnpj;
    r.num(18, 1, 2).num(19, larguraCnpj, h.cnpj, "CNPJ").txt(p, 20, h.convenio);
    return contaCedente(r, p + 20, h).txt(p + 40, 30, h.empresa);
}

// A detail record's first fields: bank, lot 1, kind 3, sequence, segment,
// a blank, movement.
Registro detalhe(const CabecalhoCNAB240 &h, int seq, const QString &segmento, const QString &movimento)
{
    Registro r(240);
    // These fields fill positions 1 to 17, so a segment's own data starts at 18.
    r.num(1, 3, h.banco).num(4, 4, 1).num(8, 1, 3).num(9, 5, seq, "sequencial").txt(14, 1, segmento).txt(15, 1).num(16, 2, movimento);
    return r;
}

} // namespace

Registro HeaderArquivoCNAB240(const CabecalhoCNAB240 &h, const QDateTime &momento, int numArq)
{
    Registro r(240);
    r.num(1, 3, h.banco).num(4, 4, 0).num(8, 1, 0).txt(9, 9);
    // The date, the time and the file name come from the same `momento`, so they agree. Fields are
    // placed by absolute position; widening one means moving those after it, up to position 240.
    empresaCedente(r, h, 14)
        .txt(103, 30, h.nomeBanco)
        .txt(133, 10)
        .num(143, 1, 1)
        .data(144, momento.date())
        .num(152, 6, momento.toString("HHmmss"))
        .num(158, 6, numArq, "lote")
        .num(164, 3, 84)
        .num(167, 5, 1600)
        .txt(172, 69);
    return r;
}

Registro HeaderLoteCNAB240(const CabecalhoCNAB240 &h, const QDateTime &momento, int numArq, int lote)
{
    // Up to 40 characters on line 1; the rest on line 2, "..." past 80.
    const QString m = Busca_MensagemBoleto().trimmed();
    QString m1 = m, m2;
    if (m.size() > 40) {
        m1 = m.left(40);
        // A 100-character message puts 40 on the first line and 37 plus "..." on the second, which
        // is again 40. One of exactly 80 fits whole and gets no dots.
        m2 = m.size() <= 80 ? m.mid(40) : m.mid(40, 37) + "...";
    }
    Registro r(240);
    r.num(1, 3, h.banco).num(4, 4, lote, "lote do dia").num(8, 1, 1).txt(9, 1, "R").num(10, 2, 1).txt(12, 2).num(14, 3, 41).txt(17, 1);
    empresaCedente(r, h, 15)
        .txt(104, 40, m1.trimmed())
        .txt(144, 40, m2.trimmed())
        .num(184, 8, numArq, "lote")
        .data(192, momento.date())
        .num(200, 8, 0)
        .txt(208, 33);
    return r;
}

QString ReferenciaGuia(const DadosFichaComp &g)
{
    // Tipo goes in twice, as its last digit and as two digits. Tipo 3, guide 1234 and Data_ref
    // "202405" give "3", "03", "01234", "05" and "24", that is "303012340524".
    return QString::number(g.Tipo).right(1) + zeros(g.Tipo, 2) + zeros(g.Num_guia, 5) + g.Data_ref.right(2) +
           g.Data_ref.mid(2, 2);
}

// The first document that is not blank decides, CNPJ before CIC, and the other is not tried even
// if that one is too long. Without a document the type is "0" and the number all zeros.
Inscricao InscricaoPagador(const Pagador &p, int largura, int maximo, const QString &tipoLongo)
{
    Inscricao i{"0", QString(largura, '0')};
    for (const auto &[doc, tipo] : {std::pair{p.Doc_CNPJ, QString("2")}, std::pair{p.Doc_CIC, QString("1")}}) {
        if (doc.trimmed().isEmpty())
            continue;
        // An alphanumeric CNPJ goes with its letters, as the banks' layouts now take it.
        const QString d = tipo == "2" ? Caracteres_CNPJ(doc) : digitosDoc(doc);
        // An eleven-digit CIC in a width of 15 gets four zeros in front and type "1". A document
        // longer than `maximo` is replaced by zeros under `tipoLongo`, never cut, since a cut
        // number would name someone else. `maximo` must not exceed `largura`.
        if (d.size() <= maximo)
            i = {tipo, d.rightJustified(largura, '0')};
        else
            i = {tipoLongo, QString(largura, '0')};
        break;
    }
    return i;
}

Registro SegmentoP240(const CabecalhoCNAB240 &h, const DadosFichaComp &g, int seq, const QString &movimento,
                     const QString &nosso, const DadosCedente &ced)
{
    const QString ref = ReferenciaGuia(g);
    // The document number is the guide's bar code when it has one, otherwise the reference, which
    // also goes in the company's field at 196.
    const QString doc = g.GuiaCodBarras.trimmed().isEmpty() ? ref : g.GuiaCodBarras.trimmed();
    Registro r = detalhe(h, seq, QStringLiteral("P"), movimento);
    contaCedente(r, 18, h)
        .ajustado(38, 20, nosso)
        .num(58, 1, 1)
        .num(59, 1, 1)
        .num(60, 1, 1)
        .num(61, 1, 2)
        .num(62, 1, 2)
        .ajustado(63, 15, doc)
        .data(78, g.DataVencimento)
        .valor(86, 15, g.ValorGuia)
        .num(101, 5, 0)
        .txt(106, 1)
        .num(107, 2, Codigo_EspecieTitulo(ced.especie_doc.trimmed()))
        .txt(109, 1, doCedenteDigito(ced.Aceite))
        .data(110, g.DataEmissao)
        .num(118, 1, 3)
        .num(119, 8, 0)
        .num(127, 15, 0)
        .num(142, 1, 0)
        .num(143, 8, 0)
        .num(151, 15, 0)
        .num(166, 15, 0)
        .num(181, 15, 0)
        .txt(196, 25, ref)
        .num(221, 1, 3)
        .num(222, 2, 0)
        .num(224, 1, 2)
        .txt(225, 3)
        .num(228, 2, 9)
        .num(230, 10, ced.Codigo_cedente.trimmed(), "código do cedente")
        .txt(240, 1);
    return r;
}

// Must receive the same `nosso` as the guide's segment P, since that number ties the payer to the
// title. PagadorDoSegmentoQ fills positions 34 to 209, and the bank code follows at 210.
Registro SegmentoQ240(const CabecalhoCNAB240 &h, const Pagador &p, int seq, const QString &movimento,
                     const QString &nosso)
{
    const Inscricao i = InscricaoPagador(p, 15, 15, "0");
    Registro r = detalhe(h, seq, QStringLiteral("Q"), movimento);
    r.num(18, 1, i.tipo).num(19, 15, i.numero);
    PagadorDoSegmentoQ(r, p, true)
        .num(210, 3, h.banco)
        .ajustado(213, 20, nosso)
        .txt(233, 8);
    return r;
}

Registro &PagadorDoSegmentoQ(Registro &r, const Pagador &p, bool semAcentos)
{
    // Plain letters, no quotes.
    const auto texto = [semAcentos](const QString &t) { return semAcentos ? Remove_Acentos(t, true, true) : t; };
    // Works on the caller's record and returns it, so more fields can be chained. A postal code
    // part that is not numeric is passed as empty instead of letting letters reach a numeric
    // field.
    return r.ajustado(34, 40, texto(p.Nome))
        .ajustado(74, 40, texto(p.vEndereco))
        .ajustado(114, 15, texto(p.vBairro))
        .num(129, 5, fixo::Numerico(p.vCep1) ? p.vCep1 : QString())
        .num(134, 3, fixo::Numerico(p.vCep2) ? p.vCep2 : QString())
        .ajustado(137, 15, p.vCidade)
        .ajustado(152, 2, p.vUF)
        .num(154, 1, 0)
        .num(155, 15, 0)
        .txt(170, 40);
}

namespace {

Registro segmentoY(const CabecalhoCNAB240 &h, const Pagador &p, int seq)
{
    // The phone as the register holds it ("(35) 99988-7766", "+55 35
    // ...", "035 ..."): its digits without the country code or the trunk
    // zero, the area code first and the last eight; anything but an area
    // code and eight or nine digits goes as none, never as punctuation.
    QString fone;
    // Compares with '0' to '9' directly, so digits of other scripts are dropped along with the
    // punctuation.
    for (const QChar c : p.telefone_celular)
        if (c >= u'0' && c <= u'9')
            fone += c;
    // The length test protects area code 55: an eleven-digit number starting with 55 keeps it,
    // while a longer one loses it as the country code. This runs before the trunk zero is removed,
    // because that zero can stand behind the country code.
    if (fone.size() > 11 && fone.startsWith(u"55"))
        fone.remove(0, 2);
    if (fone.size() > 10 && fone.startsWith(u'0'))
        fone.remove(0, 1);
    // "(35) 99988-7766" has eleven digits and goes as "35" and "99887766", without the leading
    // nine. With fewer than ten or more than eleven digits left, both fields are zeros.
    const bool vazio = fone.size() < 10 || fone.size() > 11;
    Registro r = detalhe(h, seq, QStringLiteral("Y"), QStringLiteral("01"));
    r        .num(18, 2, 3)
        .txt(20, 50)
        .txt(70, 2, vazio ? QString("00") : fone.left(2))
        .txt(72, 8, vazio ? QString("00000000") : fone.right(8))
        .txt(80, 161);
    return r;
}

} // namespace

// `registros` must already include the lot's own header and this trailer. `avisoNumerico` changes
// two fields together: "000" with 117 zeros at the end, or "BCR" with blanks.
Registro TrailerLoteCNAB240(const CabecalhoCNAB240 &h, int lote, int registros, int guias, db::Dinheiro total,
                           int numArq, bool avisoNumerico)
{
    return Registro(240)
        .num(1, 3, h.banco)
        .num(4, 4, lote, "lote do dia")
        .num(8, 1, 5)
        .txt(9, 9)
        .num(18, 6, registros, "registros do lote")
        .num(24, 6, guias, "guias do lote")
        .valor(30, 17, total, "valor total")
        .num(47, 6, 0)
        .num(53, 17, 0)
        .num(70, 6, 0)
        .num(76, 17, 0)
        .num(93, 6, 0)
        .num(99, 17, 0)
        .txt(116, 3, avisoNumerico ? "000" : "BCR")
        .num(119, 5, numArq, "lote")
        .txt(124, 117, avisoNumerico ? QString(117, '0') : QString());
}

// `registros` covers the whole file, this record included, so the caller adds one for the record
// it is about to write.
Registro TrailerArquivoCNAB240(const CabecalhoCNAB240 &h, int registros)
{
    return Registro(240)
        .num(1, 3, h.banco)
        .num(4, 4, 9999)
        .num(8, 1, 9)
        .txt(9, 9)
        .num(18, 6, 1)
        .num(24, 6, registros, "registros do arquivo")
        .num(30, 6, 0)
        .txt(36, 205);
}

// Adds the segments of the guides to `arquivo` and their values to `total`. On a payer not found
// it returns false with the text in `ausente`; records already written stay in the temporary file,
// so the caller must abandon it.
bool DetalhesCNAB240(db::Connection &c, const CabecalhoCNAB240 &h, const DadosCedente &ced,
                     const QVector<DadosFichaComp> &guias, const Pagadores &pagadores,
                     const NossoNumerosImpressos &impressos, const DetalheCNAB240 &d, ProgressoEnvio *progresso,
                     ArquivoRemessa &arquivo, db::Dinheiro &total, QString &ausente)
{
    // One sequence runs through the whole lot and does not restart for each guide: two guides with
    // P, Q and Y take 1 to 3 and 4 to 6.
    int seq = 1;
    for (const DadosFichaComp &g : guias) {
        if (progresso)
            progresso->prgBar_AtualizaQte(QString());
        const std::optional<Pagador> p = pagadores.de(g);
        if (!p) {
            ausente = PagadorAusente(g);
            return false;
        }
        // The banks read the number field as digits: separators go.
        const QString nosso = SemSeparadores(NossoNumero(g, ced, c, impressos));
        // The trailer's total is the sum of the values as ValorDoArquivo gives them, added once
        // per guide and not once per segment.
        total += ValorDoArquivo(g.ValorGuia);
        try {
            arquivo << SegmentoP240(h, g, seq++, d.movimentoP, nosso, ced);
            arquivo << SegmentoQ240(h, *p, seq++, d.movimentoQ, nosso);
            if (d.segmentoY)
                arquivo << segmentoY(h, *p, seq++);
        } catch (CampoRecusado &e) {
            // Caught by reference and rethrown with a bare throw, so the guide attached here
            // travels with the same exception.
            e.daGuia(g);
            throw;
        }
    }
    return true;
}

void GravaCNAB240(Desfecho &d, db::Transaction &t, db::Connection &c, const Lote &l, const ArquivoCNAB240 &a)
{
    const DadosCedente ced = Busca_Cedente(0, 0, &c);
    const CabecalhoCNAB240 h = CabecalhoDoCedente(ced, Busca_CNPJCedente(&c), a.opcoes.SufixoConvenio);
    const Pagadores pagadores = Busca_Pagadores(c, l.NumArq, true);
    const QVector<DadosFichaComp> guias = GuiasDoLote(c, l.NumArq);
    if (a.progresso)
        a.progresso->prgBar_SetMax(int(guias.size()));
    DetalheCNAB240 det = a.detalhe;
    // Bank 1 gets no segment Y even when the option asks for it.
    det.segmentoY = a.opcoes.EnviaSegmentoY && ced.Cod_banco != 1;
    QFile f;
    AbreTemporario(d, f, a.pasta, NomeRemessa(a.prefixo, a.momento, l.NumArq));
    ArquivoRemessa arquivo(f);
    // Both headers must be the first records written, because the detail count below subtracts
    // exactly two.
    arquivo << HeaderArquivoCNAB240(h, a.momento, l.NumArq) << HeaderLoteCNAB240(h, a.momento, l.NumArq, l.SequencialLote);
    db::Dinheiro total;
    QString ausente;
    if (!DetalhesCNAB240(c, h, ced, guias, pagadores, Busca_NossoNumerosImpressos(c, l.NumArq, ced), det, a.progresso,
                         arquivo, total, ausente)) {
        d.mensagem = ausente;
        d.estilo = caixa::Critico;
        // Leaves without a commit and with `gravado` untouched, so the lot opened in this
        // transaction is not kept.
        return;
    }
    // Ten guides with P and Q make 20 details and 22 records so far. The lot trailer gets 20 + 2 =
    // 22, for its header and itself; with it written the file has 23, so the file trailer gets 24.
    const int detalhes = arquivo.registros() - 2;
    arquivo << TrailerLoteCNAB240(h, l.SequencialLote, detalhes + 2, int(guias.size()), total, l.NumArq,
                                  a.avisoNumerico);
    arquivo << TrailerArquivoCNAB240(h, arquivo.registros() + 1);
    arquivo.termina();
    FechaTemporario(f);
    // Committed only once the file is complete and closed. An exception before this point leaves
    // the lot uncommitted, so no guide counts as sent without its file.
    t.commit();
    d.gravado = true;
    d.numArq = l.NumArq;
}

// Callers take the moment once and pass it on; asking the clock again could give the header and
// the file name different seconds.
QDateTime MomentoDe(const OpcoesRemessa &o)
{
    return o.momento.isValid() ? o.momento : QDateTime::currentDateTime();
}

// Falls back to the accounts connection of the global state. The reference is not owned, so a
// connection given in the options must outlive the run.
db::Connection &ConexaoDe(const OpcoesRemessa &o)
{
    return o.conexao ? *o.conexao : *estado().Conexao_Contas;
}

bool GeraRemessa_CNAB240(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                         const QString &NomeFormulario, int CodigoMovimento, const OpcoesRemessa &opcoes)
{
    // Cleared before the first check, so a caller that gets false does not see the number or name
    // of an earlier run.
    NumArq = 0;
    NomeArquivo.clear();
    db::Connection &c = ConexaoDe(opcoes);
    // Checked before any guide is prepared or lot opened, so a refusal here leaves the database as
    // it was.
    if (!CedenteCabe(c))
        return false;
    ArquivoCNAB240 a{Pasta, "BCR_", MomentoDe(opcoes), opcoes, ProgressoDo(NomeFormulario, opcoes.progresso), {},
                     RemessaAvisoNumerico()};
    if (!Prepara_GuiasComRegistro(NomeFormulario, a.progresso, &c))
        return false;
    // Movement 0 means the default "01", and 6 becomes "06". Segments P and Q of a guide carry the
    // same code.
    a.detalhe.movimentoP = a.detalhe.movimentoQ = CodigoMovimento == 0 ? QString("01") : zeros(CodigoMovimento, 2);
    return ExecutaRemessa(
        Pasta,
        [&](Desfecho &d) {
            // The transaction lives inside the function run by ExecutaRemessa, so each early
            // return ends it before the outcome is dealt with.
            db::Transaction t(c);
            Lote l;
            if (!AbreLote(t, c, NumArqRegerar, a.momento, l, d))
                return;
            GravaCNAB240(d, t, c, l, a);
        },
        NumArq, NomeArquivo);
}

QString NomeRemessa(const QString &prefixo, const QDateTime &momento, int numArq)
{
    // Prefix "BCR_", 3 May 2024 at 09:10:00 and lot 12 give "BCR_20240503_091000_000012.REM".
    return prefixo + momento.toString("yyyyMMdd_HHmmss") + "_" + zeros(numArq, 6) + ".REM";
}

bool CedenteCabe(db::Connection &c)
{
    // Ten is the width of the code's field at position 230 of segment P. Blanks around the code do
    // not count, as they are trimmed there too.
    if (Busca_Cedente(0, 0, &c).Codigo_cedente.trimmed().size() <= 10)
        return true;
    caixa::MsgBox(QString::fromUtf8("Código do cedente maior que 10 posições!"), caixa::Critico, kTituloRemessa);
    return false;
}

// A positive `numArqRegerar` reads that existing lot again; zero or less forms a new one from the
// pending guides. On false, `d` holds the message and its style.
bool FormaOuLeLote(db::Connection &c, int numArqRegerar, const QDateTime &momento, Lote &l, Desfecho &d)
{
    if (numArqRegerar > 0) {
        l.NumArq = numArqRegerar;
        if (LeLote(c, numArqRegerar, l.SequencialLote))
            return true;
        d.mensagem = QString::fromUtf8("Atenção!!!\nArquivo ") + zeros(numArqRegerar, 6) +
                     QString::fromUtf8(" não encontrado. Operação cancelada!");
        d.estilo = caixa::Critico;
        return false;
    }
    const Filtro f = Filtro_EnvioGuias();
    l = Forma_Lote(c, CondicaoPendente(f) + " AND " + CondicaoApta(c), f.binds, momento);
    if (l.NumArq > 0)
        return true;
    d.mensagem = "Nenhum dado selecionado.";
    // This style is more than an icon: AbreLote reads it to tell "nothing pending" from a lot that
    // was not found, so the two must keep different styles.
    d.estilo = caixa::Informacao;
    return false;
}

} // namespace rq::banco

namespace rq::banco {

// The caller must return at once on false. The transaction is then either committed, when there
// was nothing to send, or left for its end to undo.
bool AbreLote(db::Transaction &t, db::Connection &c, int numArqRegerar, const QDateTime &momento, Lote &l, Desfecho &d)
{
    if (FormaOuLeLote(c, numArqRegerar, momento, l, d))
        return true;
    if (d.estilo == caixa::Informacao)
        t.commit(); // nothing pending: nothing changed either
    return false;
}

} // namespace rq::banco

namespace rq::banco {

bool GeraArquivoCB(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                   const QString &NomeFormulario, const OpcoesRemessa &opcoes, bool complementoRequerente,
                   const MontaCB &monta)
{
    NumArq = 0;
    NomeArquivo.clear();
    db::Connection &c = ConexaoDe(opcoes);
    ProgressoEnvio *progresso = ProgressoDo(NomeFormulario, opcoes.progresso);
    if (!Prepara_GuiasComRegistro(NomeFormulario, progresso, &c))
        return false;
    // Taken once, so a new lot, the records and the file name share the same moment.
    const QDateTime momento = MomentoDe(opcoes);
    return ExecutaRemessa(
        Pasta,
        [&](Desfecho &d) {
            db::Transaction t(c);
            LoteCB x;
            if (!AbreLote(t, c, NumArqRegerar, momento, x.l, d))
                return;
            // The lot must be open before these reads, since they look up guides, payers and
            // printed numbers by its number.
            x.ced = Busca_Cedente(0, 0, &c);
            x.emp = Busca_CNPJCedente(&c);
            x.guias = GuiasDoLote(c, x.l.NumArq);
            x.pagadores = Busca_Pagadores(c, x.l.NumArq, complementoRequerente);
            x.impressos = Busca_NossoNumerosImpressos(c, x.l.NumArq, x.ced);
            x.momento = momento;
            x.progresso = progresso;
            if (progresso)
                progresso->prgBar_SetMax(int(x.guias.size()));
            // `monta` needs `x` complete. It reports a refusal through `d.mensagem`, not through
            // its result, so even an empty list goes on to be written when no message is set.
            const QStringList registros = monta(d, c, x);
            if (!d.mensagem.isEmpty())
                return;
            // Written before the commit, as in GravaCNAB240: a failure here leaves the lot
            // uncommitted.
            GravaTemporario(d, Pasta, NomeRemessaCB(momento.date(), x.l.NumArq), BytesDoArquivo(registros));
            t.commit();
            d.gravado = true;
            d.numArq = x.l.NumArq;
        },
        NumArq, NomeArquivo);
}

} // namespace rq::banco
