/*
 * Keeps a copied stream's source tag only where the container's tag table does not give it to
 * another codec.
 */
#include "CopiedCodecTag.h"

namespace mediacore {

unsigned CopiedCodecTag::of(const AVCodecParameters* source, const AVOutputFormat* container) {
    if (!source->codec_tag || !container || !container->codec_tag)
        return 0;
    if (av_codec_get_id(container->codec_tag, source->codec_tag) == source->codec_id)
        return source->codec_tag;
    unsigned own = 0;
    // If the container has its own tag for this codec, 0 lets the writer pick; if not, the
    // source's tag stays.
    return av_codec_get_tag2(container->codec_tag, source->codec_id, &own) ? 0 : source->codec_tag;
}

} // namespace mediacore
