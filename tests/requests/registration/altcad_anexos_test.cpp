/*
 * Checks the audit sentence written when an attachment is added to or removed from a connection.
 */
#include "requests/registration/anexos_ligacao.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

using namespace rq;

// The audit row names the kind, the file, the connection and the request
// as "number.mmyyyy".
TEST(AnexosLigacaoAuditoria, TheTextNamesTheFileTheConnectionAndTheRequest)
{
    // The noun sets the participle's gender (Imagem adicionada, Documento adicionado) and the
    // action sets the preposition, "ao" or "do", so each combination has its own literal.
    struct Caso {
        bool imagem, adicionado;
        const char *texto;
    } casos[] = {
        {true, true, "Imagem frente adicionada ao usuario 00077, Requerimento: 12.032024"},
        {true, false, "Imagem frente deletada do usuario 00077, Requerimento: 12.032024"},
        {false, true, "Documento frente adicionado ao usuario 00077, Requerimento: 12.032024"},
        {false, false, "Documento frente deletado do usuario 00077, Requerimento: 12.032024"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(anexolig::TextoAuditoria(c.imagem, c.adicionado, "frente", "00077", 12, "202403"), u8(c.texto));
}
