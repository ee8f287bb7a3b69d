/*
 * Reads the supervision data of a service order and turns it into panel text and lists.
 * CarregaOSSupervisao supplies the order row that DadosOSSupervisao expects, since the panel uses
 * the aliases that query adds. The panel grows by appending to one text: general data first, then
 * inspection answers, technical data and the building examination, each block built by a local
 * helper that returns text and changes no data. The remaining functions are independent reads of
 * members, service types, related requests and OS_SUPERVISAO steps, where state 0 means pending
 * and anything above it recorded. Nothing here opens a transaction or writes.
 */
#include "orders/supervision/dados_os_supervisao.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dialeto.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/dinheiro.h"

#include <QStringList>

namespace rq::supervisao {

namespace {

const QString kQuebraPainel = "\r";

// A member code as OS_SUPERVISAO stores it (text, maybe padded) against
// the team member's number.
QString membroDoPasso(db::Connection &c, const QString &passo, const QString &membro)
{
    // The member's number is cast to text instead of the step's code to a number, so a stored code
    // that is not numeric simply fails to match and cannot raise a conversion error. Both
    // arguments are spliced into the SQL as they stand, so they must be column expressions written
    // in the code, never values from a user.
    return "TRIM(" + passo + ") = " + c.dialect().castText(membro);
}

QString simNaoPainel(const db::Row &r, const char *coluna)
{
    // Only "N" reads as NÃO. Every other value, an empty one included, reads as SIM.
    return r.text(coluna).trimmed() == "N" ? u("NÃO") : QString("SIM");
}

QString medidaPainel(const db::Row &r, const char *coluna, const QString &rotulo, const QString &unidade)
{
    // Zero and negative measures return an empty text, so the label and unit disappear together
    // with the number and the line does not show an empty measure.
    const db::Dinheiro v = db::Dinheiro::deVariant(r.value(coluna));
    if (!(v > db::Dinheiro()))
        return {};
    return rotulo + FormataNumero(v, 2, true) + unidade;
}

QString materialPainel(db::Connection &c, const db::Row &r, const char *coluna)
{
    // Each call runs its own query, and tecnicosPainel causes six of them: a location and a
    // material for each network, a material for each branch. A code that is not found gives an
    // empty text, and the caller's label is then printed with nothing after it.
    const db::Rows m = c.query("SELECT descricao FROM " + tabContas(c, "MaterialRedeRamal") + " WHERE codigo = ?",
                               {r.integer(coluna)});
    return m.isEmpty() ? QString() : m.front().text("descricao").trimmed().toUpper();
}

// The word for odd comes from the caller because the two sections spell it differently: IMPAR for
// water, ÍMPAR for sewage. An empty or unknown code still prints a side, DESCONHECIDO.
QString ladoRedePainel(const QString &v, const char *impar)
{
    if (v == "P")
        return "     LADO: PAR";
    if (v == "I")
        return u("     LADO: ") + u(impar);
    return "     LADO: DESCONHECIDO";
}

QString ladoRamalPainel(const QString &v)
{
    if (v == "E")
        return "     LADO: ESQUERDO";
    if (v == "D")
        return "     LADO: DIREITO";
    if (v == "M")
        return "     LADO: MEIO";
    return "     LADO: DESCONHECIDO";
}

QString refRamalPainel(const QString &v, const QString &rotulo)
{
    return rotulo + (v == "E" ? "ESQUERDO" : v == "D" ? "DIREITO" : "DESCONHECIDO");
}

QString pavimentoPainel(const db::Row &r, const char *coluna, const QString &rotulo)
{
    // Codes count from 1 and the array from 0, so 1 gives ASFALTO and 3 gives TERRA. The range
    // test guards the index. Any other code returns an empty text without the leading break, so no
    // blank line appears.
    static const char *palavras[] = {"ASFALTO", "BLOQUETE", "TERRA"};
    const qint64 v = r.integer(coluna);
    return v >= 1 && v <= 3 ? kQuebraPainel + rotulo + palavras[v - 1] : QString();
}

QString conservacaoPainel(const db::Row &r, const char *coluna, const QString &rotulo)
{
    // Follows the rule of pavimentoPainel: the break belongs to the returned text, so a code other
    // than 1 or 2 adds no line at all.
    const qint64 v = r.integer(coluna);
    return v == 1 ? kQuebraPainel + rotulo + "BOM" : v == 2 ? kQuebraPainel + rotulo + "RUIM" : QString();
}

// One network or branch line of the technical data.
struct ItensRede {
    // The members before the column names are finished texts, while each const char member names a
    // column that linhaRedePainel reads from the row. The labels are members because they differ
    // between sections. The struct is filled by position in tecnicosPainel, so a new or moved
    // member must be matched in all four initialisers there.
    QString lado, referencia;
    const char *extensao, *profundidade, *diametro, *material;
    QString rotuloProfundidade;
    const char *pavimento;
    QString rotuloPavimento;
    const char *conservacao;
    QString rotuloConservacao;
};

QString linhaRedePainel(db::Connection &c, const db::Row &r, const ItensRede &i)
{
    // Side, reference, measures and material share one line. Pavement and conservation bring their
    // own leading break, so the result takes one to three lines and ends without a break; the
    // caller adds the one that follows.
    return i.lado + i.referencia + medidaPainel(r, i.extensao, u("  DISTÂNCIA: "), " m") +
           medidaPainel(r, i.profundidade, i.rotuloProfundidade, " m") +
           medidaPainel(r, i.diametro, u("  DIÂMETRO: "), " mm") + "  MATERIAL: " + materialPainel(c, r, i.material) +
           pavimentoPainel(r, i.pavimento, i.rotuloPavimento) +
           conservacaoPainel(r, i.conservacao, i.rotuloConservacao);
}

QString tecnicosPainel(db::Connection &c, const db::Row &t)
{
    const QString q = kQuebraPainel;
    // Building the four descriptions already queries the database, because the network reference
    // is a material description fetched through materialPainel. The branches use a side word there
    // and need no query.
    const ItensRede redeAgua{ladoRedePainel(t.text("lado_rede_agua").trimmed(), "IMPAR"),
                             u("  REFERÊNCIA: ") + materialPainel(c, t, "Loc_Rede_Agua"),
                             "extensao_rede_agua", "profundidade_rede_agua", "Diametro_rede_agua",
                             "Cod_RedeMat_Agua", "  PROFUND: ", "pavimentacao_rede_agua",
                             u("     PAV. REDE ÁGUA: "), "conservacao_rede_agua", u("     CONSER. REDE ÁGUA: ")};
    const ItensRede ramalAgua{ladoRamalPainel(t.text("lado_ramal_agua").trimmed()),
                              refRamalPainel(t.text("ref_ramal_agua").trimmed(), u("  REFERÊNCIA: ")),
                              "extensao_ramal_agua", "profundidade_ramal_agua", "Diametro_ramal_agua",
                              "Cod_RamalMat_Agua", "  PROFUND: ", "pavimentacao_ramal_agua",
                              u("     PAV. RAMAL ÁGUA: "), "conservacao_ramal_agua", u("     CONSER. RAMAL ÁGUA: ")};
    const ItensRede redeEsgoto{ladoRedePainel(t.text("lado_rede_esgoto").trimmed(), "ÍMPAR"),
                               u("  REFERÊNCIA: ") + materialPainel(c, t, "Loc_Rede_Esgo"),
                               "extensao_rede_esgoto", "profundidade_rede_esgoto", "Diametro_rede_esgoto",
                               "Cod_RedeMat_Esgo", "  PROFUND: ", "pavimentacao_rede_esgoto",
                               "     PAV. REDE ESGOTO: ", "conservacao_rede_esgoto", "     CONSER. REDE ESGOTO: "};
    // The sewage branch is the one section labelled LOCALIZAÇÃO and PROFUNDIDADE where the other
    // three print REFERÊNCIA and PROFUND.
    const ItensRede ramalEsgoto{ladoRamalPainel(t.text("lado_ramal_esgoto").trimmed()),
                                refRamalPainel(t.text("ref_ramal_esgoto").trimmed(), u("  LOCALIZAÇÃO: ")),
                                "extensao_ramal_esgoto", "profundidade_ramal_esgoto", "Diametro_ramal_esgoto",
                                "Cod_RamalMat_Esgo", "  PROFUNDIDADE: ", "pavimentacao_ramal_esgoto",
                                "     PAV. RAMAL ESGOTO: ", "conservacao_ramal_esgoto", "     CONSER. RAMAL ESGOTO: "};
    const QString blocos = "   DADOS DA REDE" + q;
    // Starts with a break because the network line printed before it ends without one. The heading
    // blocos needs none, since each use already follows a break.
    const QString ramal = q + "   DADOS DO RAMAL" + q;
    // The two leading breaks close the unfinished last line of the panel and leave an empty line
    // before the title. Unlike the other blocks, this one ends with a break of its own.
    return q + q + u("DADOS TÉCNICOS") + q +
           u(" - ÁGUA ----------------------------------------------------------------------------------------------------------") +
           q + blocos + linhaRedePainel(c, t, redeAgua) + ramal + linhaRedePainel(c, t, ramalAgua) + q +
           " - ESGOTO --------------------------------------------------------------------------------------------------------" +
           q + blocos + linhaRedePainel(c, t, redeEsgoto) + ramal + linhaRedePainel(c, t, ramalEsgoto) + q +
           " ---------------------------------------------------------------------------------------------------------" + q;
}

QString examePainel(const db::Row &e)
{
    const QString q = kQuebraPainel;
    // Runs of this blank push the second and third items of a line to a fixed column. The counts
    // depend on the length of the labels before them, so a reworded label needs its count
    // adjusted.
    const QString b = " ";
    QString t = u("  HIDRÔMETRO LACRADO: ") + simNaoPainel(e, "HidrLacrado") + b.repeated(20) +
                u("HIDRÔMETRO FUNCIONA: ") + simNaoPainel(e, "HidrFunc") + b.repeated(20) +
                u("EXISTE FONTE PRÓPRIA: ") + simNaoPainel(e, "ExisteFontProp");
    t += q + "  EXISTE REDE DE ESGOTO:" + simNaoPainel(e, "ExisteRedeEsgo") + b.repeated(18) +
         u("IMÓVEL LIGADO A REDE DE ESGOTO: ") + simNaoPainel(e, "ImovelLigRedeEsgo") + b.repeated(9) +
         "EXISTE CAIXA D'AGUA: " + simNaoPainel(e, "ExisteCaixaAgua");
    static const char *testes[] = {"  TESTE: SUCÇÃO", "  TESTE: BAIXA DO NÍVEL DO RESERV.", "  TESTE: MOV. PONTEIRO",
                                   "  TESTE: CINZA NO VAZO SANITÁRIO", "  TESTE: REGISTRO"};
    // Parallel to testes: each pair adds up to 45 characters, so the next label starts in the same
    // column whichever test is shown. The SUCÇÃO text has 15 characters and gets 30 blanks, the
    // REGISTRO text has 17 and gets 28.
    static const int brancosTeste[] = {30, 11, 23, 13, 28};
    const qint64 teste = e.integer("TesteUtilizado");
    // The test code counts from 1. Outside 1 to 5 the whole line is left out, including the
    // VESTÍGIO answer, and the USU DECL item below then continues the line before it.
    if (teste >= 1 && teste <= 5)
        t += q + u(testes[teste - 1]) + b.repeated(brancosTeste[teste - 1]) + u("VESTÍGIO DE VAZAMENTO ANTERIOR: ") +
             simNaoPainel(e, "ExisteVestigioVazAnt");
    t += b.repeated(9) + "USU DECL CONSER VAZ: " + simNaoPainel(e, "UsuDeclConsertoVaz");
    static const QString vazamentos = "NSVI";
    static const char *constatou[] = {"  CONSTATOU VAZAMENTO: NÃO", "  CONSTATOU VAZAMENTO: SIM",
                                      "  CONSTATOU VAZAMENTO: VISÍVEL", "  CONSTATOU VAZAMENTO: INVISÍVEL"};
    // Same 45-character column as brancosTeste: the NÃO and SIM texts have 26 characters and get
    // 19 blanks, INVISÍVEL makes 32 and gets 13.
    static const int brancosVaz[] = {19, 19, 15, 13};
    const QString vaz = e.text("ConseguiuContatarVaz").trimmed();
    // The position of the letter in "NSVI" is the index into both arrays, so V gives 2 and prints
    // VISÍVEL. The length test is needed because a search for an empty text succeeds at position 0
    // and would print NÃO, and a pair such as "NS" would be found too.
    const int k = vaz.size() == 1 ? int(vazamentos.indexOf(vaz)) : -1;
    if (k >= 0)
        t += q + u(constatou[k]) + b.repeated(brancosVaz[k]) + u("HOUVE TROCA DO HIDRÔMETRO: ") +
             simNaoPainel(e, "HouveTrocaHidr");
    static const char *categorias[] = {"DOM(", "COM(", "IND(", "PUB(", "OUT("};
    // The text packs five counts of three digits in the order of categorias. "001000012" gives
    // DOM(1) IND(12): the second group is "000" and is skipped, and the missing fourth and fifth
    // groups come back empty from mid, so a short text is no problem.
    const QString econ = e.text("economias");
    QStringList cats;
    for (int i = 0; i < 5; ++i) {
        const QString n = econ.mid(i * 3, 3);
        if (!n.isEmpty() && n != "000")
            cats << categorias[i] + QString::number(n.toInt()) + ")";
    }
    if (!cats.isEmpty())
        t += b.repeated(14) + "ECONOMIAS:" + cats.join(" ");
    // With zero people the label stays and the number is left blank, which keeps the line's second
    // item in the text.
    const qint64 pessoas = e.integer("NumPessoas");
    t += q + u("  NÚMERO DE PESSOAS: ") + (pessoas ? zeros(pessoas, 3) : QString()) + b.repeated(21) +
         "TEMPO DE MORADIA: " + e.text("tempoMoradia").trimmed();
    return t;
}

QString vistoriaPainel(db::Connection &c, qint32 numOS, int anoOS)
{
    QString linhas;
    // Both tables have columns resp01 to resp10: in OS_ADICIONAL08 they hold the answers, in
    // OS_CADVISTORIA the option labels. The RespostaN aliases keep the answers apart from the
    // labels that v.* brings in. Questions without a display order come first, and the code
    // settles ties.
    const db::Rows r = c.query("SELECT a.resp01 AS Resposta1, a.resp02 AS Resposta2, a.resp03 AS Resposta3, "
                               "a.resp04 AS Resposta4, a.resp05 AS Resposta5, a.resp06 AS Resposta6, "
                               "a.resp07 AS Resposta7, a.resp08 AS Resposta8, a.resp09 AS Resposta9, "
                               "a.resp10 AS Resposta10, v.* FROM OS_ADICIONAL08 a "
                               "JOIN OS_CADVISTORIA v ON v.cod_cadvistoria = a.cod_cadvistoria "
                               "WHERE a.num_os = ? AND a.ano_os = ? ORDER BY v.OrdemExibicao NULLS FIRST, v.cod_cadvistoria",
                               {numOS, anoOS});
    for (const db::Row &p : r)
        for (int i = 1; i <= 10; ++i) {
            // Label and type columns carry a two-digit number, the aliases of the query a plain
            // one: option 1 is read from Resp01, TipoResp01 and Resposta1.
            const QString n = zeros(i, 2);
            const QString rotulo = p.text("Resp" + n).trimmed();
            // An option without a label is not in use for this question, so its answer is ignored.
            if (rotulo.isEmpty())
                continue;
            const QString resposta = p.text("Resposta" + QString::number(i)).trimmed();
            // For type 1 an answer of "N" counts as unmarked, like an empty one. For the other
            // types any text marks the option, "N" included. What is printed is the option's
            // label, not the stored answer.
            const bool marcada = p.integer("TipoResp" + n) == 1 ? !resposta.isEmpty() && resposta != "N"
                                                                 : !resposta.isEmpty();
            if (marcada)
                linhas += kQuebraPainel + "  " + p.text("Pergunta").trimmed() + ": " + rotulo;
        }
    // The title depends on the collected lines, so an order whose options are all unmarked adds
    // nothing to the panel.
    return linhas.isEmpty() ? QString() : kQuebraPainel + kQuebraPainel + "PERGUNTAS DE VISTORIA" + linhas;
}

} // namespace

std::optional<db::Row> CarregaOSSupervisao(db::Connection &c, qint32 numOS, int anoOS)
{
    // The inner join means an order whose request row is gone is reported as missing too.
    // kDonoDaOS is appended after the last condition, so it has to continue a WHERE clause and
    // must not need binds of its own.
    const db::Rows r = c.query("SELECT o.*, r.nome_requerente AS requerente_req, r.cod_ligacao AS ligacao_req, "
                               "r.dv_requerimento AS dv_req FROM OS o "
                               "JOIN REQUERIMENTO r ON r.num_requerimento = o.num_requerimento "
                               "AND r.data_ref_requerimento = o.data_ref_requerimento "
                               "WHERE o.num_os = ? AND o.ano_os = ? " + kDonoDaOS,
                               {numOS, anoOS});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

PainelOS DadosOSSupervisao(db::Connection &c, const db::Row &os, int utilizaTabAdicional)
{
    const QString q = kQuebraPainel;
    const qint32 numOS = qint32(os.integer("num_os"));
    const int anoOS = int(os.integer("ano_os"));
    PainelOS p;
    p.legenda = u("Dados da Ordem de Serviço");
    p.cor = Qt::black;
    // A reference into the result: everything appended to t below ends up in the returned panel.
    QString &t = p.texto;
    t = "DADOS GERAIS" + q + "  REQUERENTE: " + os.text("requerente_req").trimmed();
    const qint64 ligacao = os.integer("ligacao_req");
    // A connection number of zero or less means none. The same value later decides whether
    // technical data can be looked up.
    if (ligacao > 0)
        t += u("    CÓD. LIGAÇÃO: ") + zeros(ligacao, 5);
    const QString ref = os.text("data_ref_requerimento").trimmed();
    // The reference is stored year first and shown month first: request 123 of "202403" with check
    // digit 7 prints as 000123.032024-7.
    t += "    REQUERIMENTO: " + zeros(os.integer("num_requerimento"), 6) + "." + ref.right(2) + ref.left(4) + "-" +
         os.text("dv_req").trimmed() + q;
    t += u("  SITUAÇÃO:   ");
    struct Veredito {
        const char *palavra;
        QColor cor;
    };
    const Veredito vereditos[] = {{"O.S REALIZADA", QColor(0, 128, 0)}, {"CANCELADA", QColor(255, 0, 0)},
                                  {"O.S DEFERIDA", QColor(0, 128, 0)},  {"O.S INDEFERIDA", QColor(255, 0, 0)},
                                  {"O.S CONCLUÍDA", QColor(0, 128, 0)}};
    // A state that is not a number converts to 0 and, like any other outside 1 to 5, leaves the
    // plain caption and black colour set above, with no verdict after SITUAÇÃO.
    const int situacao = os.text("situacao").trimmed().toInt();
    if (situacao >= 1 && situacao <= 5) {
        // States count from 1, the array from 0: state 4 takes entry 3, O.S INDEFERIDA in red. The
        // array order is therefore the meaning of the stored states and cannot be rearranged.
        const Veredito &v = vereditos[situacao - 1];
        t += u(v.palavra);
        // The cancelled verdict lacks the "O.S" prefix in the text, so the caption supplies it
        // separately.
        p.legenda = u("Dados da Ordem de Serviço - ") + (situacao == 2 ? QString("O.S CANCELADA") : u(v.palavra));
        p.cor = v.cor;
    }
    const QString obs = os.text("Observacao");
    // The marks are searched for as literal text inside the order's remarks, so their wording must
    // stay equal to what is stored there. Both can be present, and their captions then follow one
    // another.
    if (obs.contains("(AGENTE SOLICITOU RETORNO)"))
        p.legenda += " (AGENTE SOLICITOU RETORNO)";
    if (obs.contains(u("(ATUALIZAÇÃO DE DADOS TÉCNICOS)"))) {
        p.legenda += u(" (ATUALIZAÇÃO DE DADOS TÉCNICOS)");
        // Runs after the verdict on purpose of order: magenta replaces the verdict's colour, while
        // the verdict's words stay in the caption.
        p.cor = QColor(255, 0, 255);
    }

    const db::Binds chave{numOS, anoOS};
    // "E" names the teams, any other value the executing members. DISTINCT is needed for teams
    // because an order can have several OS_EQUIPE rows of one team, which would repeat its name.
    const db::Rows exec =
        os.text("PorEquipeMembro").trimmed() == "E"
            ? c.query("SELECT DISTINCT e.descricao AS executor FROM OS_EQUIPE oe "
                      "JOIN EQUIPE e ON e.cod_equipe = oe.cod_equipe WHERE oe.num_os = ? AND oe.ano_os = ? "
                      "ORDER BY e.descricao",
                      chave)
            : c.query("SELECT m.nome AS executor FROM OS_EQUIPE oe "
                      "JOIN EQUIPE_MEMBRO m ON m.cod_membro = oe.cod_membro_exec WHERE oe.num_os = ? AND oe.ano_os = ? "
                      "ORDER BY m.nome",
                      chave);
    if (exec.isEmpty()) {
        // The flag replaces the whole EXECUTOR line, and the text goes on with the meter.
        p.semEquipe = true;
    } else {
        QStringList nomes;
        for (const db::Row &e : exec)
            nomes << e.text("executor").trimmed();
        t += "  EXECUTOR: " + nomes.join(", ") + q;
    }

    const QString hidr = os.text("num_hidrometro").trimmed();
    // The diameter is shown only beside a meter number; without one the panel says SEM INFORMAÇÃO,
    // but the reading is printed either way.
    t += u("  HIDRÔMETRO: ") +
         (hidr.isEmpty() ? u("SEM INFORMAÇÃO") : hidr + "  " + os.text("Diametro_Hidr").trimmed()) +
         "  LEITURA: " + os.text("leitura_hidrometro").trimmed();
    if (!os.text("LacreHD").trimmed().isEmpty())
        t += u("    NÚMERO DO LACRE: ") + os.text("LacreHD").trimmed();
    t += q;
    t += u("  OBSERVAÇÃO: ") + (obs.trimmed().isEmpty() ? u("SEM INFORMAÇÃO") : obs.trimmed());
    t += vistoriaPainel(c, numOS, anoOS);

    // Only the value 2 selects DadosAdicionaisUsuario02, which is keyed by connection, so an order
    // without a connection skips the query.
    if (utilizaTabAdicional == 2 && ligacao > 0) {
        const db::Rows tec = c.query("SELECT * FROM " + tabContas(c, "DadosAdicionaisUsuario02") +
                                         " WHERE cod_ligacao = ? LIMIT 1",
                                     {ligacao});
        if (!tec.isEmpty())
            t += tecnicosPainel(c, tec.front());
    }
    const db::Rows exame = c.query("SELECT * FROM OS_Adicional01 WHERE num_os = ? AND ano_os = ?", chave);
    // The breaks close the previous block and leave an empty line, because neither the remarks nor
    // the inspection answers end with one.
    if (!exame.isEmpty())
        t += q + q + "EXAME PREDIAL" + q + examePainel(exame.front());
    return p;
}

QList<TipoServico> TiposServicoAtivos(db::Connection &c)
{
    QList<TipoServico> l;
    for (const db::Row &t : c.query("SELECT cod_requerimento, descricao FROM tipo_requerimento WHERE situacao = 'A' "
                                    "AND tipo IN (2, 3) ORDER BY descricao NULLS FIRST"))
        l.append({int(t.integer("cod_requerimento")), t.text("descricao").trimmed()});
    return l;
}

QList<MembroSupervisor> SupervisoresAtivos(db::Connection &c, int exceto)
{
    QList<MembroSupervisor> l;
    for (const db::Row &r : c.query("SELECT nome, cod_membro FROM equipe_membro WHERE cod_membro <> ? "
                                    "AND situacao = 'A' AND supervisor_os = 'S' ORDER BY nome, cod_membro",
                                    {exceto}))
        l.append({int(r.integer("cod_membro")), r.text("nome").trimmed()});
    return l;
}

std::optional<int> SupervisorOperador(db::Connection &c, const QString &nome)
{
    const db::Rows r = c.query("SELECT cod_membro, supervisor_os FROM equipe_membro WHERE " +
                                   c.dialect().ciEquals("TRIM(nome)", "?") + " ORDER BY cod_membro",
                               {nome.trimmed()});
    // Several members can bear the same name. They are tried from the lowest code up and the first
    // who may supervise wins, so a namesake without that right does not hide him.
    for (const db::Row &m : r)
        if (m.text("supervisor_os").trimmed() == "S")
            return int(m.integer("cod_membro"));
    return std::nullopt;
}

QString RetornaNome_Supervisor(db::Connection &c, int codigo)
{
    const db::Rows r = c.query("SELECT nome FROM equipe_membro WHERE cod_membro = ?", {codigo});
    return r.isEmpty() ? QString("-") : r.front().text("nome").trimmed();
}

QList<PassoGravado> PassosGravados(db::Connection &c, qint32 numOS, int anoOS)
{
    QList<PassoGravado> l;
    // The inner join supplies the name, so a step whose supervisor code matches no member is left
    // out of the list. The member linha stays empty here; a caller that wants to check a step
    // before changing it reads it through PassoSupervisao.
    for (const db::Row &r : c.query("SELECT s.*, m.nome FROM OS_SUPERVISAO s JOIN EQUIPE_MEMBRO m ON " +
                                        membroDoPasso(c, "s.cod_supervisor", "m.cod_membro") +
                                        " WHERE s.situacao > 0 AND s.num_os = ? AND s.ano_os = ? ORDER BY s.indice",
                                    {numOS, anoOS}))
        l.append({int(r.integer("indice")), r.text("nome").trimmed(), ParaDataHora(r.value("data")),
                  int(r.integer("situacao")), int(r.integer("cod_supervisor_encaminhado")),
                  r.text("observacoes"), r.text("cod_supervisor").trimmed()});
    return l;
}

std::optional<PassoGravado> PassoSupervisao(db::Connection &c, qint32 numOS, int anoOS, int indice)
{
    const db::Rows r = c.query("SELECT * FROM OS_SUPERVISAO WHERE indice = ? AND num_os = ? AND ano_os = ?",
                               {indice, numOS, anoOS});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &p = r.front();
    // No member is joined, so nome stays empty and a step with an unknown supervisor is still
    // found. The row itself goes along as the last member.
    return PassoGravado{indice, {}, ParaDataHora(p.value("data")), int(p.integer("situacao")),
                        int(p.integer("cod_supervisor_encaminhado")), p.text("observacoes"),
                        p.text("cod_supervisor").trimmed(), p};
}

int PassoPendente(db::Connection &c, qint32 numOS, int anoOS)
{
    const db::Rows r = c.query("SELECT indice FROM OS_SUPERVISAO WHERE situacao = 0 AND num_os = ? AND ano_os = ? "
                               "ORDER BY indice LIMIT 1",
                               {numOS, anoOS});
    // The code for "none" is -1 so that it cannot be confused with a step numbered 0.
    return r.isEmpty() ? -1 : int(r.front().integer("indice"));
}

QList<RelacionadoOS> RelacionadosOS(db::Connection &c, qint32 numReq, const QString &ref)
{
    QList<RelacionadoOS> l;
    for (const db::Row &r : c.query("SELECT t.descricao, o.tipo_requerimento, o.situacao, o.cod_supervisor_autorizacao "
                                    "FROM OS_RELACIONAMENTO o JOIN TIPO_REQUERIMENTO t "
                                    "ON t.cod_requerimento = o.tipo_requerimento "
                                    "WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? ORDER BY o.codigo",
                                    {numReq, ref})) {
        // Code 0 means no supervisor has authorised the type yet, and the "-" is given without a
        // query. Any other code costs one lookup per row, and it also ends as "-" when the member
        // no longer exists.
        const int sup = int(r.integer("cod_supervisor_autorizacao"));
        const int situacao = int(r.integer("situacao"));
        l.append({int(r.integer("tipo_requerimento")), r.text("descricao").trimmed(),
                  sup == 0 ? QString("-") : RetornaNome_Supervisor(c, sup), situacao == 0 || situacao == 1});
    }
    return l;
}

QList<PendentesSupervisor> ResumoOS(db::Connection &c)
{
    QList<PendentesSupervisor> l;
    // The inner join leaves out supervisors with nothing pending, so no entry has a count of zero.
    // Grouping by code as well as name keeps two supervisors of the same name apart.
    for (const db::Row &r : c.query("SELECT m.nome, m.cod_membro, COUNT(*) AS quantidade FROM equipe_membro m "
                                    "JOIN OS_SUPERVISAO s ON " +
                                    membroDoPasso(c, "s.cod_supervisor", "m.cod_membro") +
                                    " WHERE m.supervisor_os = 'S' AND s.situacao = 0 "
                                    "GROUP BY m.nome, m.cod_membro ORDER BY m.nome, m.cod_membro"))
        l.append({r.text("nome").trimmed(), int(r.integer("quantidade"))});
    return l;
}

QDate UltimoTerminoOS(db::Connection &c)
{
    return ParaDataHora(c.scalar("SELECT MAX(data_os_termino) FROM OS")).date();
}

} // namespace rq::supervisao
