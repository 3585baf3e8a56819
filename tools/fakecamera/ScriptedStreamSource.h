#pragma once

#include "stream/CamStreamParser.h"
#include "util/CamBuff.h"

#include <QByteArray>
#include <QList>

// Feeds the stream parser from a list of chunks, one per read: after the last chunk the "server"
// closes (one read of 0), and every later read fails (-1), as the stream reader's reads do; so do reads
// once the buffer holds maxHeld bytes.
class ScriptedStreamSource final : public TCamStreamSource
{
public:
    ScriptedStreamSource(TBuffer &buffer, QList<QByteArray> chunks)
        : m_buffer(buffer), m_chunks(std::move(chunks)) {}

    int ReceiveToBuffer() override
    {
        ++reads;
        // As the stream reader does: a part that would grow the buffer beyond its bound ends the connection.
        if (maxHeld > 0 && m_buffer.GetLength() >= maxHeld)
            return -1;
        if (m_next < m_chunks.size()) {
            const QByteArray &chunk = m_chunks.at(m_next++);
            m_buffer.Append(chunk.constData(), chunk.size());
            return int(chunk.size());
        }
        if (!m_closed) {
            m_closed = true;
            return 0;
        }
        return -1;
    }
    bool Terminated() const override { return terminated; }
    void PostError(int code) override { errors.append(code); }
    void PostMode(TModes mode) override { modes.append(mode); }

    bool terminated = false;
    // The buffer's bound (0: none).
    qsizetype maxHeld = 0;
    int reads = 0;
    QList<int> errors;
    QList<TModes> modes;

private:
    TBuffer &m_buffer;
    QList<QByteArray> m_chunks;
    qsizetype m_next = 0;
    bool m_closed = false;
};
