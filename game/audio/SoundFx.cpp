/*
 * Plays a clip on the object's audio source, as a one-shot or a loop, and keeps that source's mute
 * in step with the sound effects switch. Both Play overloads book the destruction of the object,
 * while PlayOnce leaves it alive and returns a time, after which the sound system calls ResetTo
 * and reuses the copy. The source is fetched through Source(), and a missing one means silence,
 * not an error.
 */
#include "game/audio/SoundFx.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/audio/SoundPlayer.h"

namespace game {

engine::AudioSource* SoundFx::Source() {
    // Looked up on first need and then kept; a failed lookup is tried again on the next call.
    if (!AudioSource) AudioSource.Reset(GetComponent<engine::AudioSource>());
    return AudioSource.Get();
}

void SoundFx::WhenCreated() {
    if (!Source())
        SS_LOG_WARN("SoundFx on '{}' has no audio source; it plays nothing", GetSceneObject()->Name());
    ApplySoundSwitch();
    SoundPlayer::UpdateSound.Add(this, &SoundFx::ApplySoundSwitch);
}

void SoundFx::WhenDestroyed() {
    // Pairs with the Add in WhenCreated; without it the event would still call into a destroyed
    // object.
    SoundPlayer::UpdateSound.Remove(this, &SoundFx::ApplySoundSwitch);
}

void SoundFx::ApplySoundSwitch() {
    if (engine::AudioSource* s = Source()) s->SetMute(!SoundPlayer::SoundEnabled());
}

void SoundFx::Play(engine::AudioClip* clip, float volume) {
    engine::AudioSource* s = Source();
    float length = clip ? clip->Length() : 0.0f;
    if (s) {
        s->SetClip(clip);
        s->SetVolume(volume);
        s->Play();
        s->SetLoop(false);
    }
    // Booked even without a source or clip, so a silent copy goes too: a 1.5 s clip gives 1.6 s, a
    // null clip 0.1 s.
    engine::Object::Destroy(GetSceneObject(), length + kDestroyAfterClip);
}

float SoundFx::PlayOnce(engine::AudioClip* clip, float volume) {
    engine::AudioSource* s = Source();
    if (s) {
        s->SetClip(clip);
        s->SetVolume(volume);
        s->Play();
        s->SetLoop(false);
    }
    return (clip ? clip->Length() : 0.0f) + kDestroyAfterClip;
}

void SoundFx::ResetTo(const SoundFx& original) {
    engine::AudioSource* s = Source();
    const engine::AudioSource* from = original.AudioSource.Get();
    // The original is const, so a source found here is used but not stored in its field.
    if (!from) from = original.GetComponent<engine::AudioSource>();
    engine::Transform* t = GetTransform();
    const engine::Transform* pose = original.GetTransform();
    t->SetLocalPositionAndRotation(pose->LocalPosition(), pose->LocalRotation());
    t->SetLocalScale(pose->LocalScale());
    if (!s || !from) return;
    s->Stop();
    s->SetClip(from->Clip());
    s->SetVolume(from->Volume());
    s->SetLoop(from->Loop());
    s->SetPlayWhenEnabled(from->PlayWhenEnabled());
    s->SetMusic(from->IsMusic());
    s->SetMute(from->Mute());
    // Must come after the copied mute, which is the template's and may not match the switch now.
    ApplySoundSwitch();
}

void SoundFx::Play(engine::AudioClip* clip) {
    engine::AudioSource* s = Source();
    float length = clip ? clip->Length() : 0.0f;
    if (s) {
        s->SetClip(clip);
        s->Play();
    }
    engine::Object::Destroy(GetSceneObject(), length + kDestroyAfterClip);
}

void SoundFx::PlayLoop(engine::AudioClip* clip, float volume) {
    engine::AudioSource* s = Source();
    if (!s) return;
    s->SetClip(clip);
    s->SetVolume(volume);
    s->SetLoop(true);
    s->Play();
}

// The object goes at the end of the frame; the sound stops at once.
void SoundFx::StopLoop() {
    KillSoundFx();
}

void SoundFx::KillSoundFx() {
    if (engine::AudioSource* s = Source()) s->Stop();
    engine::Object::Destroy(GetSceneObject());
}

}  // namespace game
