// Text X-files through assimp, read from memory and turned into the kit's own model data. Assimp turns
// the file's left-handed frames into right-handed ones; the import asks it to turn them back, so the kit
// sees the coordinates, texture rows and key values the file holds.
#include "kit/model/model.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kit::model {

namespace {

Mat4 FromAssimp(const aiMatrix4x4& a)
{
    Mat4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = double(a[i][j]);
    return m;
}

bool Finite(const Mat4& m)
{
    for (auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

bool ConvertNodes(const aiScene* scene, ModelData& out, std::unordered_map<const aiNode*, int>& index,
                  std::unordered_map<std::string, int>& byName)
{
    // Parents before children, without recursion.
    std::vector<std::pair<const aiNode*, int>> stack{{scene->mRootNode, -1}};
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        if (!node || index.count(node) || out.nodes.size() >= 0xFFFF) return false;
        Node n;
        n.name = node->mName.C_Str();
        n.parent = parent;
        n.local = FromAssimp(node->mTransformation);
        if (!Finite(n.local)) return false;
        int self = int(out.nodes.size());
        index[node] = self;
        byName.try_emplace(n.name, self);
        out.nodes.push_back(std::move(n));
        for (unsigned i = node->mNumChildren; i > 0; --i) stack.push_back({node->mChildren[i - 1], self});
    }
    return true;
}

bool ConvertMesh(const aiMesh* src, unsigned materialCount, const std::unordered_map<std::string, int>& byName,
                 ModelData& out, Mesh& mesh)
{
    if (!src || src->mMaterialIndex >= materialCount) return false;
    mesh.name = src->mName.C_Str();
    size_t n = src->mNumVertices;
    mesh.position.resize(n * 3);
    mesh.normal.assign(n * 3, 0.0f);
    mesh.uv.assign(n * 2, 0.0f);
    for (size_t v = 0; v < n; ++v) {
        const aiVector3D& p = src->mVertices[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        mesh.position[3 * v] = p.x;
        mesh.position[3 * v + 1] = p.y;
        mesh.position[3 * v + 2] = p.z;
        if (src->mNormals && std::isfinite(src->mNormals[v].x) && std::isfinite(src->mNormals[v].y) &&
            std::isfinite(src->mNormals[v].z)) {
            mesh.normal[3 * v] = src->mNormals[v].x;
            mesh.normal[3 * v + 1] = src->mNormals[v].y;
            mesh.normal[3 * v + 2] = src->mNormals[v].z;
        }
        if (src->mTextureCoords[0]) {
            mesh.uv[2 * v] = src->mTextureCoords[0][v].x;
            mesh.uv[2 * v + 1] = src->mTextureCoords[0][v].y;
        }
    }
    for (unsigned f = 0; f < src->mNumFaces; ++f) {
        const aiFace& face = src->mFaces[f];
        if (face.mNumIndices != 3) continue; // points and lines are not drawn
        for (int c = 0; c < 3; ++c) {
            if (face.mIndices[c] >= n) return false;
            mesh.triangles.push_back(face.mIndices[c]);
        }
        mesh.triangleMaterial.push_back(uint16_t(src->mMaterialIndex));
    }
    if (src->mNumBones == 0) return true;

    mesh.skin.assign(n, Influence{});
    for (unsigned b = 0; b < src->mNumBones; ++b) {
        const aiBone* bone = src->mBones[b];
        auto it = bone ? byName.find(bone->mName.C_Str()) : byName.end();
        if (it == byName.end() || out.bones.size() >= 0xFFFF) return false; // a skin must name a frame
        Bone kb;
        kb.node = it->second;
        kb.offset = FromAssimp(bone->mOffsetMatrix);
        if (!Finite(kb.offset)) return false;
        uint16_t id = uint16_t(out.bones.size());
        out.bones.push_back(kb);
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& vw = bone->mWeights[w];
            if (vw.mVertexId >= n) return false;
            if (!(vw.mWeight > 0) || !std::isfinite(vw.mWeight)) continue;
            // Keep the four strongest influences.
            Influence& inf = mesh.skin[vw.mVertexId];
            size_t weakest = 0;
            for (size_t k = 1; k < 4; ++k)
                if (inf.weight[k] < inf.weight[weakest]) weakest = k;
            if (vw.mWeight > inf.weight[weakest]) {
                inf.weight[weakest] = vw.mWeight;
                inf.bone[weakest] = id;
            }
        }
    }
    for (Influence& inf : mesh.skin) {
        float total = inf.weight[0] + inf.weight[1] + inf.weight[2] + inf.weight[3];
        if (total > 0)
            for (float& w : inf.weight) w /= total;
    }
    return true;
}

void ConvertMaterial(const aiMaterial* src, Material& m)
{
    aiColor4D c(1, 1, 1, 1);
    if (src->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) {
        auto unit = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 1.0f; };
        m.r = unit(c.r);
        m.g = unit(c.g);
        m.b = unit(c.b);
        m.a = unit(c.a);
    }
    // X-file materials carry colours, not shares of the light: full diffuse and ambient response.
    m.diffuse = 1.0f;
    m.ambient = 1.0f;
    aiColor4D e(0, 0, 0, 0);
    if (src->Get(AI_MATKEY_COLOR_EMISSIVE, e) == AI_SUCCESS) {
        float level = (e.r + e.g + e.b) / 3.0f;
        m.emissive = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    aiString tex;
    if (src->GetTexture(aiTextureType_DIFFUSE, 0, &tex) == AI_SUCCESS) m.textureName = tex.C_Str();
}

bool ConvertAnimation(const aiAnimation* src, const std::unordered_map<std::string, int>& byName, Animation& a)
{
    a.name = src->mName.C_Str();
    a.duration = std::isfinite(src->mDuration) && src->mDuration > 0 ? src->mDuration : 0;
    auto finite = [](double t) { return std::isfinite(t); };
    for (unsigned c = 0; c < src->mNumChannels; ++c) {
        const aiNodeAnim* ch = src->mChannels[c];
        if (!ch) return false;
        auto it = byName.find(ch->mNodeName.C_Str());
        if (it == byName.end()) continue; // keys for a frame the model does not have
        Channel k;
        k.node = it->second;
        for (unsigned i = 0; i < ch->mNumPositionKeys; ++i) {
            const aiVectorKey& key = ch->mPositionKeys[i];
            if (!finite(key.mTime) || !std::isfinite(key.mValue.x) || !std::isfinite(key.mValue.y) ||
                !std::isfinite(key.mValue.z))
                return false;
            k.position.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
        }
        for (unsigned i = 0; i < ch->mNumScalingKeys; ++i) {
            const aiVectorKey& key = ch->mScalingKeys[i];
            if (!finite(key.mTime) || !std::isfinite(key.mValue.x) || !std::isfinite(key.mValue.y) ||
                !std::isfinite(key.mValue.z))
                return false;
            k.scaling.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
        }
        for (unsigned i = 0; i < ch->mNumRotationKeys; ++i) {
            const aiQuatKey& key = ch->mRotationKeys[i];
            const aiQuaternion& q = key.mValue;
            double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
            if (!finite(key.mTime) || !(len > 0) || !std::isfinite(len)) return false;
            k.rotation.push_back({key.mTime, {q.w / len, q.x / len, q.y / len, q.z / len}});
        }
        auto byTime = [](const auto& x, const auto& y) { return x.time < y.time; };
        std::stable_sort(k.position.begin(), k.position.end(), byTime);
        std::stable_sort(k.scaling.begin(), k.scaling.end(), byTime);
        std::stable_sort(k.rotation.begin(), k.rotation.end(), byTime);
        a.channels.push_back(std::move(k));
    }
    return true;
}

// A text X-file whose braces do not pair up is cut short or broken: refuse it before the importer, which
// leaks what it has built when it meets the end of the data inside a template.
bool BracesBalanced(const uint8_t* data, size_t size)
{
    int64_t depth = 0;
    for (size_t i = 16; i < size; ++i) {
        uint8_t c = data[i];
        if (c == '"') {
            while (++i < size && data[i] != '"' && data[i] != '\n') {
            }
        } else if (c == '#' || (c == '/' && i + 1 < size && data[i + 1] == '/')) {
            while (i < size && data[i] != '\n') ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

} // namespace

bool ParseXFile(const uint8_t* data, size_t size, ModelData& out)
{
    out = ModelData{};
    // "xof 0303txt 0032": only the text form.
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0 || std::memcmp(data + 8, "txt ", 4) != 0) return false;
    if (!BracesBalanced(data, size)) return false;

    Assimp::Importer importer;
    const unsigned flags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                           aiProcess_GenSmoothNormals | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure;
    const aiScene* scene = importer.ReadFileFromMemory(data, size, flags, "x");
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) return false;

    ModelData model;
    std::unordered_map<const aiNode*, int> nodeIndex;
    std::unordered_map<std::string, int> byName;
    if (!ConvertNodes(scene, model, nodeIndex, byName)) return false;

    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        Material m;
        if (scene->mMaterials[i]) ConvertMaterial(scene->mMaterials[i], m);
        model.materials.push_back(std::move(m));
    }
    if (model.materials.empty() || model.materials.size() > 0xFFFF) return false;

    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        Mesh mesh;
        if (!ConvertMesh(scene->mMeshes[i], scene->mNumMaterials, byName, model, mesh)) return false;
        model.meshes.push_back(std::move(mesh));
    }
    // Each mesh hangs from the first frame that names it.
    std::vector<const aiNode*> byIndex(model.nodes.size(), nullptr);
    for (const auto& [node, idx] : nodeIndex) byIndex[size_t(idx)] = node;
    for (size_t i = 0; i < byIndex.size(); ++i) {
        const aiNode* node = byIndex[i];
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            unsigned m = node->mMeshes[k];
            if (m >= model.meshes.size()) return false;
            if (model.meshes[m].node < 0) model.meshes[m].node = int(i);
        }
    }

    for (unsigned i = 0; i < scene->mNumAnimations; ++i) {
        Animation a;
        if (!scene->mAnimations[i] || !ConvertAnimation(scene->mAnimations[i], byName, a)) return false;
        model.animations.push_back(std::move(a));
    }
    out = std::move(model);
    return true;
}

bool ParseModel(const uint8_t* data, size_t size, ModelData& out)
{
    static const char kMqo[] = "Metasequoia";
    size_t skip = size >= 3 && data && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    if (data && size >= skip + 11 && std::memcmp(data + skip, kMqo, 11) == 0) return ParseMqo(data, size, out);
    if (data && size >= 4 && std::memcmp(data, "xof ", 4) == 0) return ParseXFile(data, size, out);
    out = ModelData{};
    return false;
}

} // namespace kit::model
